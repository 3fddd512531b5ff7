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

# The window in a page (TWD3_WEB_WINDOW=1 scripts/build-web): the SDL host drawing into the
# page's canvas, assembled with the page, the demo and its faces in build-web/site/. Asyncify
# lets the engine's own waits (a glyph's pause, a transition's steps) give the browser its turn.
if(TWD3_WINDOW)
  find_package(SDL2 REQUIRED)
  # The wave reader needs only SDL; the other players are not built for the page yet.
  add_library(twd3_wave_sound STATIC src/platform/sdl/players/wave_sound.cpp)
  target_link_libraries(twd3_wave_sound PUBLIC twd3_formats PRIVATE SDL2::SDL2)
  add_subdirectory(src/platform/sdl)
  set(site ${CMAKE_BINARY_DIR}/site)
  set_target_properties(twd3 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site})
  # The faces the demo draws with, at the paths the font table names (the build machine's
  # fontconfig answer for IPAGothic and IPAMincho).
  set(page_fonts "")
  foreach(family IPAGothic IPAMincho)
    execute_process(COMMAND fc-match -f "%{file}" "${family}:lang=ja:weight=80:slant=0:scalable=True"
                    OUTPUT_VARIABLE file RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT file)
      message(FATAL_ERROR "fc-match gave no face for ${family} (install fonts-ipafont)")
    endif()
    list(APPEND page_fonts "SHELL:--preload-file ${file}@${file}")
    set_property(TARGET twd3 APPEND PROPERTY LINK_DEPENDS ${file})
  endforeach()
  file(GLOB demo_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/games/demo/*)
  set_property(TARGET twd3 APPEND PROPERTY LINK_DEPENDS ${demo_files})
  # SDL's audio calls two of emscripten's helpers that only its own port asks for (in a file:
  # their names begin with a dollar sign).
  set(sdl_functions ${CMAKE_SOURCE_DIR}/src/platform/web/sdl_library_functions.txt)
  target_link_options(twd3 PRIVATE -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${sdl_functions})
  set_property(TARGET twd3 APPEND PROPERTY LINK_DEPENDS ${sdl_functions})
  target_link_options(twd3 PRIVATE -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=1048576 -sALLOW_MEMORY_GROWTH=1
                      -sINITIAL_MEMORY=128MB -sTOTAL_STACK=8MB -sENVIRONMENT=web -sEXIT_RUNTIME=1
                      "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/games/demo@/games/demo" ${page_fonts})
  # The page's own files, copied as they are.
  file(GLOB page_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/site/*)
  set(page_copies "")
  foreach(source ${page_sources})
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${site}/${name}
                       DEPENDS ${source})
    list(APPEND page_copies ${site}/${name})
  endforeach()
  add_custom_target(twd3_page ALL DEPENDS ${page_copies})
endif()
