#pragma once

#include <string_view>

namespace twd3 {

class Engine;

// Starts a new game: every setting to its default, the global flags and the scenario read
// afresh, positioned on *START and Ready for the next tick.
void ResetEngine(Engine& e);

// Moves the reading to `place`: "*LABEL", or "FILE:LINE" (a scenario file's name, any case, and
// a line from 1). False with the error reported when there is no such place.
bool Warp(Engine& e, std::string_view place);

}  // namespace twd3
