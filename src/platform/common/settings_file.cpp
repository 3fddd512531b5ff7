#include "platform/common/settings_file.h"

#include <ini.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <system_error>

#include "formats/decimal.h"
#include "formats/file_reading.h"
#include "platform/common/atomic_file.h"
#include "platform/common/text_settings.h"
#include "platform/common/user_dirs.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

// The program writes a few hundred bytes; the rest is room for comments added by hand.
constexpr uint64_t kMaxSettingsBytes = 64 * 1024;

struct ParseState {
  PlayerSettings settings;
  bool bad = false;
};

std::optional<bool> YesNo(std::string_view text) {
  for (const char* yes : {"1", "true", "yes", "on"}) {
    if (text == yes) return true;
  }
  for (const char* no : {"0", "false", "no", "off"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

// inih calls this for every key; returning 0 marks the line as an error.
int OnValue(void* user, const char* section, const char* name, const char* value) {
  auto& state = *static_cast<ParseState*>(user);
  if (std::strcmp(section, "text") == 0) {
    if (ReadTextSetting(state.settings, name, value)) return 1;
    state.bad = true;
    return 0;
  }
  if (std::strcmp(section, "player") != 0) return 1;
  PlayerSettings& s = state.settings;
  const std::string_view key(name);
  auto number = [&](int& field, int low, int high) {
    std::optional<int> n = ParseDecimal<int>(value);
    if (!n) return 0;
    field = std::clamp(*n, low, high);
    return 1;
  };
  auto flag = [&](bool& field) {
    std::optional<bool> b = YesNo(value);
    if (!b) return 0;
    field = *b;
    return 1;
  };
  int ok = 1;
  if (key == "scale") {
    ok = number(s.scale, 0, PlayerSettings::kMaxScale);
  } else if (key == "full_screen") {
    ok = flag(s.fullScreen);
  } else if (key == "smooth_text") {
    ok = flag(s.smoothText);
  } else if (key == "auto_speed") {
    ok = number(s.autoSpeed, PlayerSettings::kMinAutoSpeed, PlayerSettings::kMaxAutoSpeed);
  } else if (key == "volume") {
    ok = number(s.volume, 0, 100);
  } else if (key == "text_speed") {
    ok = number(s.textSpeed, PlayerSettings::kMinTextSpeed, PlayerSettings::kMaxTextSpeed);
  } else if (key == "skip_read_only") {
    ok = flag(s.skipReadOnly);
  } else if (key == "whole_scale") {
    ok = flag(s.wholeScale);
  } else if (key == "sharp_pixels") {
    ok = flag(s.sharpPixels);
  } else if (key == "rich_slots") {
    ok = flag(s.richSlots);
  }
  if (ok == 0) state.bad = true;
  return ok;
}

}  // namespace

fs::path DefaultSettingsPath() {
  const fs::path config = ConfigHome();
  return config.empty() ? fs::path() : config / "twd3" / "settings.ini";
}

std::optional<PlayerSettings> ParseSettings(std::string_view text) {
  // inih reads up to a NUL; one inside the text is damage, not the end.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  ParseState state;
  const std::string copy(text);
  if (ini_parse_string(copy.c_str(), OnValue, &state) != 0 || state.bad) return std::nullopt;
  return state.settings;
}

std::string FormatSettings(const PlayerSettings& s) {
  std::ostringstream out;
  out << "# twd3's settings, written by the program; edit while it is not running.\n"
      << "[player]\n"
      << "# window zoom 1 to " << PlayerSettings::kMaxScale << ", 0 = as large as fits\n"
      << "scale = " << s.scale << "\n"
      << "full_screen = " << (s.fullScreen ? "yes" : "no") << "\n"
      << "smooth_text = " << (s.smoothText ? "yes" : "no") << "\n"
      << "# auto mode's reading speed, 1 slow to 9 fast\n"
      << "auto_speed = " << s.autoSpeed << "\n"
      << "volume = " << s.volume << "\n"
      << "# text speed, 1 slow to 9 near instant; 5 is the speed the game was written for\n"
      << "text_speed = " << s.textSpeed << "\n"
      << "# Ctrl and skipping stop at text not read before\n"
      << "skip_read_only = " << (s.skipReadOnly ? "yes" : "no") << "\n"
      << "# full screen enlarges by whole multiples only (a black border around)\n"
      << "whole_scale = " << (s.wholeScale ? "yes" : "no") << "\n"
      << "# a picture enlarged by a fraction keeps sharp pixels rather than smoothed ones\n"
      << "sharp_pixels = " << (s.sharpPixels ? "yes" : "no") << "\n"
      << "# slots keep the time they were saved and a small picture, shown in the slot menu\n"
      << "rich_slots = " << (s.richSlots ? "yes" : "no") << "\n";
  out << FormatTextSettings(s);
  return out.str();
}

PlayerSettings LoadSettingsFile(const fs::path& path, std::string* warning) {
  if (path.empty()) return {};
  // A run killed while it saved the settings left its temporary file beside them.
  RemoveStaleTemporaries(path.has_parent_path() ? path.parent_path() : fs::path("."));
  std::error_code error;
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, kMaxSettingsBytes, error);
  if (!bytes) {
    if (warning != nullptr && error != std::errc::no_such_file_or_directory) {
      *warning = "cannot read " + path.string() + ": " + error.message() + "; using the defaults";
    }
    return {};
  }
  std::optional<PlayerSettings> parsed =
      ParseSettings(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!parsed) {
    if (warning != nullptr) *warning = path.string() + " is damaged; using the defaults";
    return {};
  }
  return *parsed;
}

bool SaveSettingsFile(const fs::path& path, const PlayerSettings& settings) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const std::string text = FormatSettings(settings);
  return WriteFileAtomically(path,
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace twd3
