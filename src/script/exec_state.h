#pragma once

#include <cstdint>
#include <string_view>

namespace twd3 {

// What the interpreter waits for.
enum class ExecState : int32_t {
  Ready = -1,
  TitleWait = 0,
  ClickWait = 1,
  PageWait = 2,
  ChoiceWait = 3,
  CommandClickWait = 4,
  DelayWait = 5,
  TextHidden = 6,
  RestartPending = 7,
  SaveLoadMenu = 10,
  Running = 99,
  TimerWait = 999,
};

std::string_view ExecStateName(ExecState state);

}  // namespace twd3
