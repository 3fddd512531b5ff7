#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/exec_state.h"

namespace twd3 {

// One line of the headless runner's input script, read but not yet carried out.
struct Event {
  enum class Kind {
    kNone,  // a blank line or a comment
    kAdvance,
    kUntil,
    kMove,
    kClick,
    kRightDown,
    kRightUp,
    kKey,
    kShift,
    kMenu,
    kFocusOut,
    kClose,
    kAnswer,
    kState,
    kScreenshot,
    kMediaEnd,
    kWheel,
    kCtrl,
  };
  Kind kind = Kind::kNone;
  uint64_t ms = 0;    // advance, tick (as ms), until's limit
  ExecState state{};  // until
  int x = 0, y = 0;   // move, click
  int number = 0;     // key code, menu ID, wheel notches (up positive)
  bool on = false;    // shift or ctrl down, answer yes
  std::string word;   // menu ID as written, screenshot file, media name
};

// Reads one event line; nothing when it cannot be read.
std::optional<Event> ParseEvent(std::string_view line);

// The key codes of the `key` event's names.
std::optional<int> ParseKeyName(std::string_view name);

}  // namespace twd3
