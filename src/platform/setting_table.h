#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/player_settings.h"

namespace twd3 {

// The player's settings, each declared once, as a row: settings.ini's key and comment, the
// programs' options and their --help, the menu's entry, the docs' table (docs/playing.md) and the
// round-trip test are all made from the rows. A new setting is a field of PlayerSettings, one row
// in setting_table.cpp, and the code that uses it.

enum class SettingKind { kFlag, kNumber, kText };
// The section of settings.ini a setting is kept in.
enum class SettingSection { kPlayer, kText };
// Where the menu's 設定 holds a setting: nowhere, or among the choices of the reading, of the
// picture, of the sound or of the saved games. A flag is an entry with a check mark; a number a popup of its values.
enum class MenuGroup { kNone, kReading, kPicture, kSound, kSaving };

struct SettingRow {
  std::string_view key{};  // settings.ini's key in its section
  SettingSection section = SettingSection::kPlayer;
  SettingKind kind = SettingKind::kFlag;
  // The field it sets; one of the three, by kind.
  bool PlayerSettings::*flag = nullptr;
  int PlayerSettings::*number = nullptr;
  std::string PlayerSettings::*text = nullptr;
  // A number's range; a value beyond it in settings.ini is held to it, or with `clamps` false
  // refused (a port of 70000 is no port).
  int low = 0;
  int high = 0;
  bool clamps = true;
  // The default: a number (a flag's 0 or 1), or a text.
  int initial = 0;
  std::string_view initialText{};
  std::string_view help{};  // one line for settings.ini, --help and the docs
  // The options that set it for one run: twd3's and twd3-headless's ("--auto-speed"); empty:
  // none. The value an option takes is named in --help as `valueName` ("N", "FILE").
  std::string_view windowOption{};
  std::string_view runnerOption{};
  std::string_view valueName{};
  // A number whose 0 means none or as large as fits: the command line refuses 0, and takes
  // `zeroWord` for it when there is one ("--scale fit").
  bool zeroIsSpecial = false;
  std::string_view zeroWord{};
  // The runner's own help when it differs from `help`.
  std::string_view runnerHelp{};
  // The menu: its label and group; a flag posts `command`, a number's value v posts
  // command + (v - low) / menuStep. A number's popup offers low, low + menuStep … high, the
  // lowest and highest named by lowWord and highWord, the default by "標準".
  std::string_view menuLabel{};
  std::string_view shortcut{};  // the key shown beside a flag's entry ("V")
  MenuGroup menuGroup = MenuGroup::kNone;
  int command = 0;
  int menuStep = 1;
  std::string_view lowWord{};
  std::string_view highWord{};
  bool kept = true;      // written to settings.ini (auto mode is for one reading)
  bool repaints = false;  // the window draws the picture anew when it changes

  // The setting's value as settings.ini writes it ("yes", "5", "ja").
  std::string Format(const PlayerSettings& s) const;
  // Sets it from the text settings.ini gives; false, and nothing set, when it cannot be read.
  // A number is held to its range.
  bool Read(PlayerSettings& s, std::string_view value) const;
  // Its default as settings.ini writes it.
  std::string FormatDefault() const;
  // A number or a flag's value (a flag's 0 or 1); a text's is 0.
  int Value(const PlayerSettings& s) const;
  void SetValue(PlayerSettings& s, int value) const;
  bool Same(const PlayerSettings& a, const PlayerSettings& b) const;
  // Copies this setting from one set of settings to another.
  void Copy(const PlayerSettings& from, PlayerSettings& to) const;
  std::string_view SectionName() const;
};

std::span<const SettingRow> SettingRows();
const SettingRow* FindSetting(SettingSection section, std::string_view key);
// The row of a field, as `&PlayerSettings::textSpeed`.
const SettingRow& SettingOf(bool PlayerSettings::*flag);
const SettingRow& SettingOf(int PlayerSettings::*number);
const SettingRow& SettingOf(std::string PlayerSettings::*text);

// yes/no, on/off, true/false, 1/0.
std::optional<bool> ReadYesNo(std::string_view text);

}  // namespace twd3
