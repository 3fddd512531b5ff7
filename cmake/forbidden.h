// Force-included into the engine floors: the C library's file, clock, environment, random and
// console functions are compile errors there, since the engine must ask its Host for them. The
// standard headers that mention these names are read first, so only our own code is held to it.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#ifdef __cplusplus
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#endif

// Files: through GameFolder.
#pragma GCC poison fopen freopen fdopen tmpfile opendir
// The clock: through HostClock.
#pragma GCC poison clock_gettime gettimeofday localtime gmtime mktime
#define time(t) TWD3_FORBIDDEN_time_ask_the_HostClock(t)
// The environment and other programs.
#pragma GCC poison getenv secure_getenv setenv unsetenv putenv system popen
// Random numbers: ScriptRandom, seeded by the host, so that routes replay.
#pragma GCC poison rand srand
// The console: the engine speaks through its window's boxes.
#pragma GCC poison printf puts putchar perror
