#pragma once

#include <cstdint>

namespace twd3 {

class Engine;

// The file in the save folder that remembers, per game, the text the player has read.
inline constexpr const char* kReadTextFile = "read.twd3";

// Whether the text wait now on the screen has been passed before, in this run or an earlier one.
bool TextWaitRead(Engine& e);
// The player goes past the text wait on the screen: it is remembered in memory, and goes to the
// file with the others of the next few seconds.
void MarkTextWaitRead(Engine& e);

// How long a wait passed may stay out of the file: what a killed run can lose.
inline constexpr uint32_t kReadTextWriteMs = 3000;
// Writes what is not in the file yet once its first part has waited kReadTextWriteMs (at every
// tick of the timer), or at once with `now` (the window closing): merged with what the file holds,
// which another run may have added to, and written whole.
void WriteReadTextMemory(Engine& e, bool now = false);

}  // namespace twd3
