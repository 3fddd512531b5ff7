#include "platform/sdl/start_clock.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace twd3 {

long MsSinceProcessStart() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // The command name may hold blanks; the fields after it are counted from its closing paren.
  const size_t paren = line.rfind(')');
  if (paren == std::string::npos) return -1;
  std::istringstream fields(line.substr(paren + 2));
  std::string field;
  // Field 22 (starttime) is the 20th after the name.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const double started = std::stod(field) / static_cast<double>(ticks);
  const double elapsed = static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - started;
  return static_cast<long>(elapsed * 1000.0);
}

}  // namespace twd3
