# The wall around the engine floors (subsystems, engine, app): they reach the world only through
# the Host. twd3_engine_floor(target) makes a forbidden include or call a compile error:
# - every header below resolves first to a stub that stops the build with #error, so an engine
#   file cannot include a third-party, system or host-specific header;
# - cmake/forbidden.h is force-included and poisons the C library's file, clock, environment,
#   random and console functions and the POSIX calls the standard headers it reads first bring in
#   themselves (libstdc++'s <atomic> reads <unistd.h>).

# scripts/check-floors holds the complete rule (an allow-list of standard headers); these stubs
# make the usual slips fail at once, in the build.
set(TWD3_FORBIDDEN_HEADERS
  SDL.h SDL2/SDL.h SDL_mixer.h SDL2/SDL_mixer.h SDL_syswm.h SDL2/SDL_syswm.h imgui.h
  ft2build.h freetype/freetype.h fontconfig/fontconfig.h iconv.h ini.h
  png.h jpeglib.h gif_lib.h archive.h archive_entry.h
  libavformat/avformat.h libavcodec/avcodec.h libavutil/avutil.h libswscale/swscale.h
  libswresample/swresample.h fluidsynth.h alsa/asoundlib.h X11/Xlib.h X11/Xutil.h
  cdio/cdio.h cdio/iso9660.h cdio/paranoia/paranoia.h libcue.h libwebsockets.h
  libspeechd.h speech-dispatcher/libspeechd.h mecab.h gettext-po.h
  fstream iostream)
# The C library's own: some C libraries' standard headers read them (musl's and emscripten's
# <semaphore.h> reads <fcntl.h>), so they stand aside while cmake/standard_headers.h is read and
# stop the build only when engine code includes them.
set(TWD3_FORBIDDEN_SYSTEM_HEADERS dirent.h dlfcn.h fcntl.h sys/stat.h sys/file.h sys/socket.h
    unistd.h)

# Emscripten's <semaphore.h>, which its standard headers include, includes <fcntl.h>; there
# scripts/check-floors alone keeps it out of engine code.
if(EMSCRIPTEN)
  list(REMOVE_ITEM TWD3_FORBIDDEN_HEADERS fcntl.h)
endif()

set(TWD3_FORBIDDEN_DIR ${CMAKE_BINARY_DIR}/forbidden)
# Each stand-in is written only when its text changes (file(CONFIGURE)), and those no longer
# wanted are removed: a configure that rewrote them all made every engine file compile again.
set(forbidden_files "")
function(twd3_forbid header)
  string(CONCAT text ${ARGN})
  file(CONFIGURE OUTPUT ${TWD3_FORBIDDEN_DIR}/${header} CONTENT "${text}" @ONLY)
  set(forbidden_files ${forbidden_files} ${TWD3_FORBIDDEN_DIR}/${header} PARENT_SCOPE)
endfunction()
foreach(header ${TWD3_FORBIDDEN_HEADERS})
  twd3_forbid(${header}
       "#error \"${header}: engine code reaches the platform only through its Host (see docs/architecture.md)\"\n")
endforeach()
foreach(header ${TWD3_FORBIDDEN_SYSTEM_HEADERS})
  twd3_forbid(${header}
       "#ifndef TWD3_STANDARD_HEADERS_READ\n#include_next <${header}>\n#else\n"
       "#error \"${header}: engine code reaches the platform only through its Host (see docs/architecture.md)\"\n"
       "#endif\n")
endforeach()
# Every header in a folder under platform/ (a host, or platform/common, which the hosts share),
# under the name the engine would use for it: only the files at the top of platform/ are the port.
file(GLOB_RECURSE TWD3_HOST_HEADERS RELATIVE ${CMAKE_SOURCE_DIR}/src CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/platform/*.h)
list(FILTER TWD3_HOST_HEADERS INCLUDE REGEX "^platform/[^/]+/")
foreach(header ${TWD3_HOST_HEADERS})
  twd3_forbid(${header}
       "#error \"${header}: engine code sees only the Host interfaces, never a host of its own\"\n")
endforeach()
file(GLOB_RECURSE forbidden_present ${TWD3_FORBIDDEN_DIR}/*)
foreach(file ${forbidden_present})
  if(NOT file IN_LIST forbidden_files)
    file(REMOVE ${file})
  endif()
endforeach()

function(twd3_engine_floor target)
  target_include_directories(${target} BEFORE PRIVATE ${TWD3_FORBIDDEN_DIR})
  # Precompiled, the poisoned names stay poisoned (both compilers keep them in the header).
  if(TWD3_PCH)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/forbidden.h)
  else()
    target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/cmake/forbidden.h)
  endif()
endfunction()

# The port stands below its hosts: twd3_platform links no library made in a folder under
# platform/ (the hosts link the port, never the other way round). Called once every target is
# made.
function(twd3_check_port_links)
  get_target_property(links twd3_platform LINK_LIBRARIES)
  foreach(link ${links})
    if(TARGET ${link})
      get_target_property(dir ${link} SOURCE_DIR)
      if(dir MATCHES "^${CMAKE_SOURCE_DIR}/src/platform/[^/]+")
        message(FATAL_ERROR "twd3_platform links ${link}, a library of ${dir}: the port links no host")
      endif()
    endif()
  endforeach()
endfunction()
