#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "script/exec_state.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// Where the interpreter stands and what it waits for.
struct ScriptState {
  ScenarioBuffer scenario;
  int32_t readPos = -1;
  ExecState execState = ExecState::Ready;
  ExecState savedExecState = ExecState::Ready;

  int32_t delayTicks = 0;
  int32_t delaySkippable = 0;
  uint32_t timerBase = 0;
  uint32_t timerWaitMs = 0;

  // Clicks count only while this is set; cleared at the start of every run.
  bool inputReady = true;
  // Fast-forward to the next choice.
  bool skipMode = false;

  static constexpr int kReturnStackSize = 100;
  std::array<int32_t, kReturnStackSize> gosubStack{};
  int32_t gosubDepth = 0;

  bool trapActive = false;
  std::string trapLabel;
  int32_t trapLabelPos = -1;  // where the TRAP label was written, for its error

  // The first glyph of the page on screen, for the note of an overflow.
  int32_t pageStartPos = -1;

  // A script error has been reported; nothing runs the interpreter again.
  bool failed = false;
};

}  // namespace twd3
