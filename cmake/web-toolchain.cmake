# The web build's toolchain: Debian's emscripten, with the libraries found only in the prefix
# scripts/build-web makes (TWD3_WEB_PREFIX), never the host's.
if(NOT DEFINED TWD3_WEB_PREFIX)
  set(TWD3_WEB_PREFIX "$ENV{TWD3_WEB_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TWD3_WEB_PREFIX)
# Node 18 and later fetch the .wasm by URL, which fails for a file: try_run and the tests read it.
set(CMAKE_CROSSCOMPILING_EMULATOR "/usr/bin/node;--no-experimental-fetch" CACHE STRING
    "Runs the wasm programs")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# 128-bit SIMD (every current browser and node has it): the compiler vectorises the pixel loops.
set(CMAKE_C_FLAGS_INIT "-msimd128")
set(CMAKE_CXX_FLAGS_INIT "-msimd128")
if(TWD3_WEB_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${TWD3_WEB_PREFIX}")
  list(PREPEND CMAKE_PREFIX_PATH "${TWD3_WEB_PREFIX}")
  set(ENV{PKG_CONFIG_LIBDIR} "${TWD3_WEB_PREFIX}/lib/pkgconfig:${TWD3_WEB_PREFIX}/share/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
