# Precompiled headers: the standard library, and Google Test in the test programs, parsed once a
# target instead of once a file. Clang only: GCC 12 takes longer to make its header than our
# targets' files then save, and loses the system-header mark of what comes from it, so that its
# -Warray-bounds false positives inside libstdc++'s strings stop the build. Off with
# -DTWD3_PCH=OFF, e.g. to find a file that leans on a header it does not include.
option(TWD3_PCH "Precompile the standard headers (and Google Test's in the tests) with clang" ON)
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(TWD3_PCH OFF)
endif()

# twd3_precompile(target [header ...]): the standard headers and any others given.
function(twd3_precompile target)
  if(TWD3_PCH)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/standard_headers.h
                              ${ARGN})
  endif()
endfunction()

# The test programs' headers on top.
function(twd3_precompile_test target)
  twd3_precompile(${target} <gtest/gtest.h> <gmock/gmock.h>)
endfunction()
