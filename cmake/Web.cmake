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
