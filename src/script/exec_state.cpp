#include "script/exec_state.h"

namespace twd3 {

std::string_view ExecStateName(ExecState state) {
  switch (state) {
    case ExecState::Ready:
      return "Ready";
    case ExecState::TitleWait:
      return "TitleWait";
    case ExecState::ClickWait:
      return "ClickWait";
    case ExecState::PageWait:
      return "PageWait";
    case ExecState::ChoiceWait:
      return "ChoiceWait";
    case ExecState::CommandClickWait:
      return "CommandClickWait";
    case ExecState::DelayWait:
      return "DelayWait";
    case ExecState::TextHidden:
      return "TextHidden";
    case ExecState::RestartPending:
      return "RestartPending";
    case ExecState::SaveLoadMenu:
      return "SaveLoadMenu";
    case ExecState::Running:
      return "Running";
    case ExecState::TimerWait:
      return "TimerWait";
  }
  return "Unknown";
}

}  // namespace twd3
