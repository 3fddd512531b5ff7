# The web build, configured by scripts/build-web through cmake/web-toolchain.cmake. The runner's
# programs run in node over the real file system (NODERAWFS), so the scenario suite plays them as
# it plays the native ones.
set(TWD3_WEB_NODE_FLAGS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sTOTAL_STACK=8MB -sEXIT_RUNTIME=1 -sMINIFY_HTML=0)
set(node_environment ${CMAKE_SOURCE_DIR}/src/platform/web/node_environment.js)
foreach(program twd3-headless twd3-scp twd3-check)
  target_link_options(${program} PRIVATE ${TWD3_WEB_NODE_FLAGS} --pre-js ${node_environment})
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${node_environment})
endforeach()

# Launchers that run each program in node as the native one runs (scripts/test-web).
foreach(program twd3-headless twd3-scp twd3-check)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/${program}
       CONTENT "#!/bin/sh\n# Node 18 and later would fetch the .wasm by URL, which fails for a file.\nexec /usr/bin/node --no-experimental-fetch \"$<TARGET_FILE:${program}>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
       WORLD_EXECUTE)
endforeach()

# The benchmarks that compare the wasm with the native program (the interpreter, a crossfade
# frame), run in node as the native ones run: build-web/bin/bench_script …
if(TWD3_BENCH)
  find_package(benchmark REQUIRED)
  foreach(name script transitions)
    add_executable(bench_${name} bench/${name}.cpp)
    target_link_libraries(bench_${name} PRIVATE twd3_headless_runner benchmark::benchmark)
    target_link_options(bench_${name} PRIVATE ${TWD3_WEB_NODE_FLAGS} --pre-js ${node_environment})
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/bench_${name}
         CONTENT "#!/bin/sh\nexec /usr/bin/node --no-experimental-fetch \"$<TARGET_FILE:bench_${name}>\" \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
         WORLD_EXECUTE)
  endforeach()
endif()

# The media players (FFmpeg, SDL2_mixer, WildMIDI), linked into the program that plays them: no
# module and no dlopen here. Built when the prefix has their libraries (TWD3_WEB_WINDOW=1), with
# a program that plays the demo's media and CD track files with them in node (scripts/test-web).
pkg_check_modules(FFMPEG QUIET IMPORTED_TARGET libavformat libavcodec libswscale libswresample
                  libavutil)
pkg_check_modules(SDL2_MIXER QUIET IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(WILDMIDI QUIET IMPORTED_TARGET wildmidi)
if(FFMPEG_FOUND AND SDL2_MIXER_FOUND AND WILDMIDI_FOUND)
  add_subdirectory(src/platform/sdl/players)
  add_executable(web_players tests/media/web_players.cpp)
  target_link_libraries(web_players PRIVATE twd3_media_players PkgConfig::SDL2_MIXER)
  target_link_options(web_players PRIVATE ${TWD3_WEB_NODE_FLAGS} --pre-js ${node_environment})
  # The page's General MIDI sound set: Debian's freepats (scripts/build-web installs it), its
  # patches with its configuration beside them in build-web/sound-set, read from there.
  set(freepats_config /etc/timidity/freepats.cfg)
  if(NOT EXISTS ${freepats_config})
    message(FATAL_ERROR "${freepats_config} is missing: install freepats")
  endif()
  file(STRINGS ${freepats_config} freepats_lines)
  set(sound_set_config "")
  foreach(line IN LISTS freepats_lines)
    if(line MATCHES "^dir[ \t]+(.+)$")
      set(freepats_dir ${CMAKE_MATCH_1})
    else()
      string(APPEND sound_set_config "${line}\n")
    endif()
  endforeach()
  file(COPY ${freepats_dir}/ DESTINATION ${CMAKE_BINARY_DIR}/sound-set FILES_MATCHING PATTERN "*.pat")
  file(WRITE ${CMAKE_BINARY_DIR}/sound-set/wildmidi.cfg "${sound_set_config}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/web_players
       CONTENT "#!/bin/sh\nexec /usr/bin/node --no-experimental-fetch \"$<TARGET_FILE:web_players>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
       WORLD_EXECUTE)
endif()
