#pragma once

#include <cstdio>

// The release every program reports with --version; the build passes the project's version.
#ifndef TWD3_VERSION
#define TWD3_VERSION "unknown"
#endif

namespace twd3 {

inline int PrintVersion(const char* program) {
  std::printf("%s %s\n", program, TWD3_VERSION);
  return 0;
}

}  // namespace twd3
