#pragma once

namespace twd3 {

class Engine;

// The file in the save folder that remembers, per game, the text the player has read.
inline constexpr const char* kReadTextFile = "read.twd3";

// Whether the text wait now on the screen has been passed before, in this run or an earlier one.
bool TextWaitRead(Engine& e);
// The player goes past the text wait on the screen: it is remembered at once, merged with what
// the file holds and written whole, so a killed run loses nothing.
void MarkTextWaitRead(Engine& e);

}  // namespace twd3
