#pragma once

namespace twd3 {

// Whether the run goes on with the next statement or returns to the message loop.
enum class Flow { Continue, End };

}  // namespace twd3
