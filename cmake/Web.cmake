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

# The runner for a page (tests/web/player): the same program started by the page's scripts over
# the files a player chose, its saves in the browser's storage.
add_executable(twd3-headless-page tools/headless/main.cpp)
target_link_libraries(twd3-headless-page PRIVATE twd3_headless_runner)
target_link_options(twd3-headless-page PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createTwd3Headless
    -sEXPORTED_RUNTIME_METHODS=FS,callMain -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=8MB -sENVIRONMENT=web)

# The crossfade's byte loop as this build compiles it, held to the table in node
# (scripts/test-web): the unit tests see only the native paths.
add_executable(web_crossfade_exact tests/web/crossfade_exact.cpp)
target_link_libraries(web_crossfade_exact PRIVATE twd3_graphics)
target_link_options(web_crossfade_exact PRIVATE ${TWD3_WEB_NODE_FLAGS})
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/web_crossfade_exact
     CONTENT "#!/bin/sh\nexec /usr/bin/node --no-experimental-fetch \"$<TARGET_FILE:web_crossfade_exact>\" \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
     WORLD_EXECUTE)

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
  # The page's General MIDI sound set in build-web/sound-set: Debian's freepats (scripts/build-web
  # installs it), its configuration beside its patches, their samples recorded above 24 kHz
  # brought to half their rate by a program of the build machine (tools/web/make_sound_set.cpp).
  set(freepats_config /etc/timidity/freepats.cfg)
  if(NOT EXISTS ${freepats_config})
    message(FATAL_ERROR "${freepats_config} is missing: install freepats")
  endif()
  file(STRINGS ${freepats_config} freepats_lines)
  # freepats has 72 of General MIDI's 128 instruments: a missing one plays its family's first
  # (the eight programs of a family are alike: pianos, organs, guitars ...), not silence; not so
  # the percussive and the sound effects (112 on), unlike one another.
  set(sound_set_config "")
  set(section "")
  foreach(line IN LISTS freepats_lines)
    if(line MATCHES "^dir[ \t]+(.+)$")
      set(freepats_dir ${CMAKE_MATCH_1})
      continue()
    endif()
    if(line MATCHES "^(bank|drumset)[ \t]")
      set(section "${line}")
    elseif(section MATCHES "^bank[ \t]+0" AND line MATCHES "^[ \t]*([0-9]+)[ \t]+(.+)$")
      set(program_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
    string(APPEND sound_set_config "${line}\n")
  endforeach()
  foreach(program RANGE 111)
    if(DEFINED program_${program})
      continue()
    endif()
    math(EXPR family "${program} / 8 * 8")
    math(EXPR last "${family} + 7")
    foreach(other RANGE ${family} ${last})
      if(DEFINED program_${other})
        string(APPEND sound_set_config " ${program}\t${program_${other}}\n")
        break()
      endif()
    endforeach()
  endforeach()
  # Written only when it changes, so that the set is made again only then.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/host/wildmidi.cfg CONTENT "${sound_set_config}" @ONLY)
  find_program(TWD3_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(sound_set ${CMAKE_BINARY_DIR}/sound-set)
  set(sound_set_maker ${CMAKE_BINARY_DIR}/host/make-sound-set)
  set(sound_set_source ${CMAKE_SOURCE_DIR}/tools/web/make_sound_set.cpp)
  add_custom_command(OUTPUT ${sound_set_maker}
                     COMMAND ${TWD3_HOST_CXX} -std=c++20 -O2 -Wall -Wextra ${sound_set_source}
                             -o ${sound_set_maker}
                     DEPENDS ${sound_set_source})
  add_custom_command(OUTPUT ${sound_set}/wildmidi.cfg
                     COMMAND ${CMAKE_COMMAND} -E rm -rf ${sound_set}
                     COMMAND ${sound_set_maker} ${freepats_dir} ${sound_set}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/host/wildmidi.cfg
                             ${sound_set}/wildmidi.cfg
                     DEPENDS ${sound_set_maker} ${CMAKE_BINARY_DIR}/host/wildmidi.cfg)
  add_custom_target(twd3_sound_set ALL DEPENDS ${sound_set}/wildmidi.cfg)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/web_players
       CONTENT "#!/bin/sh\nexec /usr/bin/node --no-experimental-fetch \"$<TARGET_FILE:web_players>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
       WORLD_EXECUTE)
endif()

# The window in a page (TWD3_WEB_WINDOW=1 scripts/build-web): the SDL host drawing into the
# page's canvas, assembled with the page, the demo and its faces in build-web/site/. Asyncify
# lets the engine's own waits (a glyph's pause, a transition's steps) give the browser its turn.
if(TWD3_WINDOW)
  if(NOT TARGET twd3_media_players)
    message(FATAL_ERROR "the window in a page needs the media players' libraries: "
                        "TWD3_WEB_WINDOW=1 scripts/build-web builds them")
  endif()
  add_subdirectory(src/platform/sdl)
  set(site ${CMAKE_BINARY_DIR}/site)
  set_target_properties(twd3 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site})
  # The faces the demo draws with, at the paths the font table names (the build machine's
  # fontconfig answer for IPAGothic and IPAMincho). IPAGothic draws the text and comes with the
  # program; IPAMincho, needed only for a glyph the other lacks, is read when first opened.
  set(page_fonts "")
  set(on_demand_fonts "")
  foreach(family IPAGothic IPAMincho)
    execute_process(COMMAND fc-match -f "%{file}" "${family}:lang=ja:weight=80:slant=0:scalable=True"
                    OUTPUT_VARIABLE file RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT file)
      message(FATAL_ERROR "fc-match gave no face for ${family} (install fonts-ipafont)")
    endif()
    if(family STREQUAL "IPAGothic")
      list(APPEND page_fonts "SHELL:--preload-file ${file}@${file}")
      set_property(TARGET twd3 APPEND PROPERTY LINK_DEPENDS ${file})
    else()
      list(APPEND on_demand_fonts ${file})
    endif()
  endforeach()
  # The MIDI sound set in /sound-set, where the page's SDL_SOUNDFONTS points, and IPAMincho: the
  # page fetches each file as the program opens it (page.js), so a game without MIDI fetches no
  # patch, and one with MIDI only the instruments its tunes play.
  add_custom_command(OUTPUT ${site}/on_demand.json
                     COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DSOUND_SET=${sound_set}
                             "-DFILES=${on_demand_fonts}" -P ${CMAKE_SOURCE_DIR}/cmake/WebOnDemand.cmake
                     DEPENDS ${sound_set}/wildmidi.cfg ${on_demand_fonts}
                             ${CMAKE_SOURCE_DIR}/cmake/WebOnDemand.cmake)
  add_custom_target(twd3_on_demand ALL DEPENDS ${site}/on_demand.json)
  add_dependencies(twd3_on_demand twd3_sound_set)
  file(GLOB demo_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/games/demo/*)
  set_property(TARGET twd3 APPEND PROPERTY LINK_DEPENDS ${demo_files})
  # SDL's audio calls two of emscripten's helpers that only its own port asks for (in a file:
  # their names begin with a dollar sign).
  set(sdl_functions ${CMAKE_SOURCE_DIR}/src/platform/web/sdl_library_functions.txt)
  target_link_options(twd3 PRIVATE -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${sdl_functions})
  set_property(TARGET twd3 APPEND PROPERTY LINK_DEPENDS ${sdl_functions})
  target_link_options(twd3 PRIVATE -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=1048576 -sALLOW_MEMORY_GROWTH=1
                      -sINITIAL_MEMORY=128MB -sTOTAL_STACK=8MB -sENVIRONMENT=web -sEXIT_RUNTIME=1
                      "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/games/demo@/games/demo" ${page_fonts}
                      # Not what playing the demo in the source tree leaves beside it.
                      "SHELL:--exclude-file *.sav" "SHELL:--exclude-file *.sav.card"
                      "SHELL:--exclude-file */read.twd3")
  # The page's own files, copied as they are.
  file(GLOB page_sources LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/site/*)
  set(page_copies "")
  foreach(source ${page_sources})
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${site}/${name}
                       DEPENDS ${source})
    list(APPEND page_copies ${site}/${name})
  endforeach()
  # The player's page (site/player/), and its service worker at the site's top, which it serves.
  file(GLOB player_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/site/player/*)
  list(FILTER player_sources EXCLUDE REGEX "/service_worker\\.js$")
  set(worker ${CMAKE_SOURCE_DIR}/src/platform/web/site/player/service_worker.js)
  foreach(source ${player_sources})
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${site}/player/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${site}/player/${name} DEPENDS ${source})
    list(APPEND page_copies ${site}/player/${name})
  endforeach()
  add_custom_command(OUTPUT ${site}/service_worker.js
                     COMMAND ${CMAKE_COMMAND} -E copy ${worker} ${site}/service_worker.js DEPENDS ${worker})
  list(APPEND page_copies ${site}/service_worker.js)
  add_custom_target(twd3_page ALL DEPENDS ${page_copies})
endif()

# Link-time optimisation of the project's own code, in every folder: a call costs more in
# WebAssembly than natively, and across files only the linker can inline the interpreter's small
# readers and commands into its loop.
function(twd3_web_lto dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      target_compile_options(${target} PRIVATE -flto)
    elseif(type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE -flto)
      target_link_options(${target} PRIVATE -flto)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder ${folders})
    twd3_web_lto(${folder})
  endforeach()
endfunction()
twd3_web_lto(${CMAKE_SOURCE_DIR})
