#pragma once

namespace twd3 {

// Milliseconds since this process was started (by the kernel's count, so loading the program and
// its libraries is included); -1 where that cannot be read.
long MsSinceProcessStart();

}  // namespace twd3
