#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/window.h"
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
    kRollback,
    kPad,
    kChoose,
    kExpectVariable,
    kExpectFlag,
    kReadTo,
  };
  // What read-to plays to.
  enum class Goal { kChoice, kWait, kEnd };
  Kind kind = Kind::kNone;
  uint64_t ms = 0;    // advance, tick (as ms), until's limit
  ExecState state{};  // until
  int x = 0, y = 0;   // move, click
  int number = 0;     // key code, menu ID, wheel notches (up positive), option (from 1), flag
  bool on = false;    // shift or ctrl down, answer yes
  std::string word;   // menu ID as written, screenshot file, media name, expect's variable
                      // (UTF-8, without "$"), state's "vars" or "flags" (empty: the state line)
  int64_t value = 0;  // expect's value
  Goal goal{};        // read-to

  // pad: the button in `number`; a press and a release, or only one of them.
  bool press = true, release = true;
};

// Reads one event line; nothing when it cannot be read.
std::optional<Event> ParseEvent(std::string_view line);

// An event line longer than this is refused unread: the longest event, a screenshot with its
// path, needs PATH_MAX (4096 bytes) and a few more, and a comment has no use for more.
inline constexpr size_t kMaxEventLineBytes = 64 << 10;

enum class LineRead { kLine, kEnd, kTooLong };
// The next line of `in` into `line`, without its line end (LF, CR LF); kTooLong (with the rest
// of that line passed over) for a line of more than kMaxEventLineBytes.
LineRead ReadEventLine(std::FILE* in, std::string& line);

// A key the `key` event names, beside F1 to F12 and the single letters and digits.
struct KeyName {
  std::string_view name;
  int code = 0;
};
// The one list of key names, read by the parser and written by --help.
std::span<const KeyName> KeyNames();
// The names as --help lists them: "SPACE, ENTER, …, F1 to F12, A to Z, 0 to 9".
std::string KeyNamesText();

// The key codes of the `key` event's names.
std::optional<int> ParseKeyName(std::string_view name);

// The `pad` event's button names.
std::optional<PadButton> ParsePadButton(std::string_view name);

}  // namespace twd3
