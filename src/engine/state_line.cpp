#include "engine/state_line.h"

#include "engine/engine.h"

namespace twd3 {

std::string StateLine(const Engine& e, uint64_t timeMs, std::string_view caption) {
  std::string line = "[state] ExecState=";
  line += ExecStateName(e.script.execState);
  line += " readPos=" + std::to_string(e.script.readPos);
  line += " textCol=" + std::to_string(e.text.textCol);
  line += " textRow=" + std::to_string(e.text.textRow);
  line += " fullScreen=";
  line += e.windowState.fullScreen ? '1' : '0';
  line += " time=" + std::to_string(timeMs);
  line += " caption=";
  line += caption;
  return line;
}

}  // namespace twd3
