// The standard headers nearly every file reads: precompiled once a target (cmake/Precompiled.cmake)
// instead of parsed once a file. Force-included into the engine floors too (cmake/forbidden.h):
// no POSIX header here, so that read, write, usleep and the like are not declared there.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <wchar.h>

#ifdef __cplusplus
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <filesystem>
#include <forward_list>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#endif
