#pragma once

namespace twd3 {

// twd3-headless: plays a game with a virtual clock, driven by a script of input events.
// Returns the process exit status.
int RunHeadless(int argc, char** argv);

}  // namespace twd3
