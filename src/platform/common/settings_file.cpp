#include "platform/common/settings_file.h"

#include <ini.h>

#include <system_error>

#include "formats/file_reading.h"
#include "platform/common/atomic_file.h"
#include "platform/common/user_dirs.h"
#include "platform/setting_table.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

// The program writes a few hundred bytes; the rest is room for comments added by hand.
constexpr uint64_t kMaxSettingsBytes = 64 * 1024;

struct ParseState {
  PlayerSettings settings;
  bool bad = false;
};

// inih calls this for every key; returning 0 marks the line as an error. Keys of no row, or of
// one never kept, and other sections belong to later versions: passed over.
int OnValue(void* user, const char* section, const char* name, const char* value) {
  auto& state = *static_cast<ParseState*>(user);
  const std::string_view sectionName(section);
  if (sectionName != "player" && sectionName != "text") return 1;
  const SettingRow* row = FindSetting(
      sectionName == "text" ? SettingSection::kText : SettingSection::kPlayer, name);
  if (row == nullptr || !row->kept) return 1;
  if (row->Read(state.settings, value)) return 1;
  state.bad = true;
  return 0;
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
  std::string out = "# twd3's settings, written by the program; edit while it is not running.\n";
  std::string_view section;
  for (const SettingRow& row : SettingRows()) {
    if (!row.kept) continue;
    if (row.SectionName() != section) {
      section = row.SectionName();
      out += "[" + std::string(section) + "]\n";
    }
    out += "# " + std::string(row.help) + "\n";
    out += std::string(row.key) + " = " + row.Format(s) + "\n";
  }
  return out;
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
