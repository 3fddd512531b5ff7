#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace twd3 {

class Engine;
struct ScenarioBuffer;

// --warp. A game sets itself up at *START (DEFINE, WINDOW, FONT, PAGE …) before its first wait,
// so a warp plays the start as usual up to that wait, then leaves it and goes on at the place;
// a place the start read on its way there is no warp at all.

// Finds `place` ("*LABEL", or "FILE:LINE": a scenario file's name, any case, and a line from 1)
// and keeps it for the start's first wait; the reading stays where it was. False with the error
// reported when there is no such place.
bool Warp(Engine& e, std::string_view place);

// After a run of the interpreter: at the first wait of a warp still to be made, the page and the
// wait are left, the variables of the way there declared (0), and the reading goes to the place.
void FinishWarp(Engine& e);

// The variables (without "$", in scenario order) that a DEFINE declares on some way to `target`,
// a buffer position: DEFINEs in the label blocks from which a jump, a call and its return, a
// choice or the reading on reaches target's block, and those before target in its own block.
std::vector<std::string> VariablesOnTheWayTo(const ScenarioBuffer& buffer, int32_t target);

}  // namespace twd3
