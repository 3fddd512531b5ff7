#pragma once

#include <string>
#include <string_view>

#include "script/script_state.h"

namespace twd3 {

class EngineWindow;

// global.sav: the hundred flags as "%d " each, nothing else.
std::string FormatGlobalFlags(const GlobalFlags& flags);
// Reads as many numbers as the text holds (up to 100); the rest stay 0.
GlobalFlags ParseGlobalFlags(std::string_view text);

void ReadGlobalFlags(EngineWindow& w);
void WriteGlobalFlags(EngineWindow& w);

}  // namespace twd3
