#include "platform/common/text_settings.h"

#include <algorithm>
#include <optional>

#include "formats/decimal.h"
#include "platform/common/text_socket_guard.h"
#include "platform/common/user_dirs.h"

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
  } else if (key == "socket_origins") {
    std::vector<std::string> origins;
    if (!ParseSocketOrigins(value, origins)) return false;
    s.textSocketOrigins = value;
  } else if (key == "rate") {
    const std::optional<int> rate = ParseDecimal<int>(value);
    if (!rate) return false;
    s.speechRate = std::clamp(*rate, -100, 100);
  } else if (key == "out" || key == "language" || key == "voice") {
    if (!OneLine(value)) return false;
    (key == "out" ? s.textOutPath : key == "language" ? s.speechLanguage : s.speechVoice) = value;
  }
  return true;
}

std::filesystem::path PlayerTextOutPath(const std::string& out, std::string& why) {
  namespace fs = std::filesystem;
  const fs::path path(out);
  if (path.is_absolute()) return path.lexically_normal();
  const fs::path home = DataHome();
  if (home.empty()) {
    why = "no home folder to keep it in";
    return {};
  }
  const fs::path relative = path.lexically_normal();
  if (relative.empty() || relative == "." || *relative.begin() == ".." ||
      !relative.has_filename()) {
    why = "it leaves the folder " + (home / "twd3").string();
    return {};
  }
  const fs::path full = home / "twd3" / relative;
  std::error_code ec;
  fs::create_directories(full.parent_path(), ec);
  return full;
}

std::string FormatTextSettings(const PlayerSettings& s) {
  std::string out;
  out += "[text]\n";
  out += "# the text as JSON Lines added to a file (empty: none; a relative one is in\n";
  out += "# $XDG_DATA_HOME/twd3), and to WebSocket clients on 127.0.0.1:socket (0: none)\n";
  out += "out = " + s.textOutPath + "\n";
  out += "socket = " + std::to_string(s.textSocketPort) + "\n";
  out += "# web pages let in besides the loopback's, as https://example.org (docs/text-out.md)\n";
  out += "socket_origins = " + s.textSocketOrigins + "\n";
  out += "copy = " + std::string(s.copyText ? "yes" : "no") + "\n";
  out += "# read aloud through speech-dispatcher; rate -100 slow to 100 fast\n";
  out += "speak = " + std::string(s.speak ? "yes" : "no") + "\n";
  out += "language = " + s.speechLanguage + "\n";
  out += "voice = " + s.speechVoice + "\n";
  out += "rate = " + std::to_string(s.speechRate) + "\n";
  return out;
}

}  // namespace twd3
