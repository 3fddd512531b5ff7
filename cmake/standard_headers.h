// The standard headers nearly every file reads: precompiled once a target (cmake/Precompiled.cmake)
// instead of parsed once a file. Force-included into the engine floors too (cmake/forbidden.h),
// so no POSIX header is named here; what the standard headers read of POSIX themselves,
// forbidden.h poisons. <list> and <forward_list> are here because their remove() comes before
// the poison.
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
