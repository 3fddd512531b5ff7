#include "platform/common/text_settings.h"

#include <algorithm>
#include <optional>

#include "formats/decimal.h"

namespace twd3 {
namespace {

std::optional<bool> Flag(std::string_view text) {
  for (const char* yes : {"1", "true", "yes", "on"}) {
    if (text == yes) return true;
  }
  for (const char* no : {"0", "false", "no", "off"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

// A line end would let the value write keys of its own.
bool OneLine(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

bool ReadTextSetting(PlayerSettings& s, std::string_view key, std::string_view value) {
  if (key == "copy" || key == "speak") {
    const std::optional<bool> b = Flag(value);
    if (!b) return false;
    (key == "copy" ? s.copyText : s.speak) = *b;
  } else if (key == "socket") {
    const std::optional<int> port = ParseDecimal<int>(value);
    if (!port || *port < 0 || *port > 65535) return false;
    s.textSocketPort = *port;
  } else if (key == "rate") {
    const std::optional<int> rate = ParseDecimal<int>(value);
    if (!rate) return false;
    s.speechRate = std::clamp(*rate, -100, 100);
  } else if (key == "kana") {
    if (value == "auto") {
      s.speechKana = PlayerSettings::Kana::kAuto;
    } else if (const std::optional<bool> b = Flag(value)) {
      s.speechKana = *b ? PlayerSettings::Kana::kAlways : PlayerSettings::Kana::kNever;
    } else {
      return false;
    }
  } else if (key == "out" || key == "language" || key == "voice") {
    if (!OneLine(value)) return false;
    (key == "out" ? s.textOutPath : key == "language" ? s.speechLanguage : s.speechVoice) = value;
  }
  return true;
}

std::string FormatTextSettings(const PlayerSettings& s) {
  std::string out;
  out += "[text]\n";
  out += "# the text as JSON Lines into a file (empty: none), and to WebSocket clients on\n";
  out += "# 127.0.0.1:socket (0: none)\n";
  out += "out = " + s.textOutPath + "\n";
  out += "socket = " + std::to_string(s.textSocketPort) + "\n";
  out += "copy = " + std::string(s.copyText ? "yes" : "no") + "\n";
  out += "# read aloud through speech-dispatcher; rate -100 slow to 100 fast\n";
  out += "speak = " + std::string(s.speak ? "yes" : "no") + "\n";
  out += "language = " + s.speechLanguage + "\n";
  out += "voice = " + s.speechVoice + "\n";
  out += "rate = " + std::to_string(s.speechRate) + "\n";
  out += "# kanji read as kana (MeCab) for voices that cannot read them: auto (for espeak-ng), yes, no\n";
  const PlayerSettings::Kana k = s.speechKana;
  out += std::string("kana = ") +
         (k == PlayerSettings::Kana::kAuto ? "auto" : k == PlayerSettings::Kana::kAlways ? "yes" : "no") +
         "\n";
  return out;
}

}  // namespace twd3
