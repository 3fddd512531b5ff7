#include "headless/event_script.h"

#include <cctype>
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/decimal.h"
#include "platform/window.h"

namespace twd3 {
namespace {

std::optional<ExecState> ParseState(std::string_view name) {
  for (int v : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 10, 99, 999}) {
    auto state = static_cast<ExecState>(v);
    if (ExecStateName(state) == name) return state;
  }
  return std::nullopt;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

constexpr KeyName kKeyNames[] = {
    {"SPACE", kKeySpace},   {"ENTER", kKeyEnter},   {"BACKSPACE", kKeyBackspace},
    {"ESCAPE", kKeyEscape}, {"PAGEUP", kKeyPageUp}, {"PAGEDOWN", kKeyPageDown},
    {"UP", kKeyUp},         {"DOWN", kKeyDown},     {"LEFT", kKeyLeft},
    {"RIGHT", kKeyRight},
};

std::span<const KeyName> KeyNames() {
  return kKeyNames;
}

std::string KeyNamesText() {
  std::string text;
  for (const KeyName& key : KeyNames()) text += std::string(key.name) + ", ";
  return text + "F1 to F12, A to Z, 0 to 9";
}

std::optional<int> ParseKeyName(std::string_view name) {
  for (const KeyName& key : KeyNames()) {
    if (key.name == name) return key.code;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    auto n = ParseDecimal<int64_t>(name.substr(1));
    if (n && *n >= 1 && *n <= 12) return kKeyF1 + static_cast<int>(*n) - 1;
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return std::toupper(static_cast<unsigned char>(name[0]));
  }
  return std::nullopt;
}

std::optional<PadButton> ParsePadButton(std::string_view name) {
  static constexpr std::pair<std::string_view, PadButton> kNames[] = {
      {"a", PadButton::kA},       {"b", PadButton::kB},         {"x", PadButton::kX},
      {"y", PadButton::kY},       {"start", PadButton::kStart}, {"back", PadButton::kBack},
      {"lb", PadButton::kLB},     {"rb", PadButton::kRB},       {"up", PadButton::kUp},
      {"down", PadButton::kDown}, {"left", PadButton::kLeft},   {"right", PadButton::kRight},
  };
  for (const auto& [text, button] : kNames) {
    if (name == text) return button;
  }
  return std::nullopt;
}

std::optional<Event> ParseEvent(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  Event event;
  // Blank lines and comments (";" or "#" first) are no events.
  if (words.empty() || words[0][0] == '#' || words[0][0] == ';') return event;
  const std::string_view verb = words[0];
  const size_t n = words.size();
  auto number = [&](size_t i) { return i < n ? ParseDecimal<int64_t>(words[i]) : std::nullopt; };
  using K = Event::Kind;

  if (verb == "advance" && n == 2 && number(1) && *number(1) >= 0) {
    event.kind = K::kAdvance;
    event.ms = static_cast<uint64_t>(*number(1));
  } else if (verb == "tick" && n <= 2) {
    const int64_t count = n == 2 ? number(1).value_or(-1) : 1;
    if (count < 0 || count > INT64_MAX / 100) return std::nullopt;
    event.kind = K::kAdvance;
    event.ms = static_cast<uint64_t>(count) * 100;
  } else if (verb == "until" && (n == 2 || n == 3)) {
    auto state = ParseState(words[1]);
    const int64_t limit = n == 3 ? number(2).value_or(-1) : 60000;
    if (!state || limit < 0) return std::nullopt;
    event.kind = K::kUntil;
    event.state = *state;
    event.ms = static_cast<uint64_t>(limit);
  } else if ((verb == "move" || verb == "click") && n == 3 && number(1) && number(2)) {
    event.kind = verb == "move" ? K::kMove : K::kClick;
    event.x = static_cast<int>(*number(1));
    event.y = static_cast<int>(*number(2));
  } else if (verb == "rdown" && n == 1) {
    event.kind = K::kRightDown;
  } else if (verb == "rup" && n == 1) {
    event.kind = K::kRightUp;
  } else if (verb == "key" && n == 2) {
    auto key = ParseKeyName(words[1]);
    if (!key) return std::nullopt;
    event.kind = K::kKey;
    event.number = *key;
  } else if (verb == "shift" && n == 2 && (words[1] == "down" || words[1] == "up")) {
    event.kind = K::kShift;
    event.on = words[1] == "down";
  } else if (verb == "menu" && n == 2 && number(1)) {
    event.kind = K::kMenu;
    event.number = static_cast<int>(*number(1));
    event.word = words[1];
  } else if (verb == "focus-out" && n == 1) {
    event.kind = K::kFocusOut;
  } else if (verb == "close" && n == 1) {
    event.kind = K::kClose;
  } else if (verb == "answer" && n == 2 && (words[1] == "yes" || words[1] == "no")) {
    event.kind = K::kAnswer;
    event.on = words[1] == "yes";
  } else if (verb == "state" &&
             (n == 1 || (n == 2 && (words[1] == "vars" || words[1] == "flags")))) {
    event.kind = K::kState;
    if (n == 2) event.word = words[1];
  } else if (verb == "expect" && n == 3 && words[1].size() > 1 && words[1][0] == '$' && number(2) &&
             *number(2) >= INT32_MIN && *number(2) <= INT32_MAX) {
    event.kind = K::kExpectVariable;
    event.word = words[1].substr(1);
    event.value = *number(2);
  } else if (verb == "expect" && n == 4 && words[1] == "flag" && number(2) && *number(2) >= 0 &&
             *number(2) < 100 && number(3) && *number(3) >= INT32_MIN && *number(3) <= INT32_MAX) {
    event.kind = K::kExpectFlag;
    event.number = static_cast<int>(*number(2));
    event.value = *number(3);
  } else if (verb == "read-to" && (n == 2 || n == 3) &&
             (words[1] == "choice" || words[1] == "wait" || words[1] == "end")) {
    const int64_t limit = n == 3 ? number(2).value_or(-1) : 60000;
    if (limit < 0) return std::nullopt;
    event.kind = K::kReadTo;
    event.goal = words[1] == "choice" ? Event::Goal::kChoice
                 : words[1] == "wait" ? Event::Goal::kWait
                                      : Event::Goal::kEnd;
    event.ms = static_cast<uint64_t>(limit);
  } else if (verb == "screenshot" && n == 2) {
    event.kind = K::kScreenshot;
    event.word = words[1];
  } else if (verb == "media-end" && n == 2) {
    event.kind = K::kMediaEnd;
    event.word = words[1];
  } else if (verb == "wheel" && n == 2 && (words[1] == "up" || words[1] == "down")) {
    event.kind = K::kWheel;
    event.number = words[1] == "up" ? 1 : -1;
  } else if (verb == "rollback" && n == 1) {
    event.kind = K::kRollback;
  } else if (verb == "pad" && (n == 2 || (n == 3 && (words[2] == "down" || words[2] == "up")))) {
    auto button = ParsePadButton(words[1]);
    if (!button) return std::nullopt;
    event.kind = K::kPad;
    event.number = static_cast<int>(*button);
    event.press = n == 2 || words[2] == "down";
    event.release = n == 2 || words[2] == "up";
  } else if (verb == "choose" && n == 2 && number(1) && *number(1) >= 1 && *number(1) <= 9) {
    event.kind = K::kChoose;
    event.number = static_cast<int>(*number(1));
  } else if (verb == "ctrl" && n == 2 && (words[1] == "down" || words[1] == "up")) {
    event.kind = K::kCtrl;
    event.on = words[1] == "down";
  } else {
    return std::nullopt;
  }
  return event;
}

LineRead ReadEventLine(std::FILE* in, std::string& line) {
  line.clear();
  bool any = false;
  bool tooLong = false;
  for (int c; (c = std::getc(in)) != EOF;) {
    any = true;
    if (c == '\n') break;
    if (line.size() <= kMaxEventLineBytes) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  while (!line.empty() && line.back() == '\r') line.pop_back();
  if (tooLong || line.size() > kMaxEventLineBytes) {
    line.clear();
    return LineRead::kTooLong;
  }
  return any ? LineRead::kLine : LineRead::kEnd;
}

}  // namespace twd3
