#pragma once

namespace twd3 {

// Whether the run goes on with the next statement or returns to the message loop.
enum class Flow { kContinue, kEnd };

}  // namespace twd3
