#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace twd3 {

class Engine;

// The engine's state as the headless runner prints it: "[state] ExecState=… readPos=… textCol=…
// textRow=… fullScreen=0|1 time=MS caption=TEXT", the caption (UTF-8, escaped by the caller) last.
std::string StateLine(const Engine& e, uint64_t timeMs, std::string_view caption);

}  // namespace twd3
