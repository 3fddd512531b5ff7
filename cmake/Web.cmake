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
