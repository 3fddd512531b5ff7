// The player's settings, declared once (platform/setting_table.h): every row goes through
// settings.ini and back, both programs' options and --help name the rows that have one, the menu
// holds every row that has a label, and docs/playing.md holds the table made from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/menu.h"
#include "headless/options.h"
#include "platform/common/settings_file.h"
#include "platform/setting_table.h"
#include "window_options.h"

namespace twd3 {
namespace {

// A value of the row other than its default, as settings.ini writes it.
std::string OtherValue(const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::kFlag:
      return row.initial != 0 ? "no" : "yes";
    case SettingKind::kNumber:
      return std::to_string(row.initial == row.high ? row.low : row.high);
    case SettingKind::kText:
      return std::string(row.initialText) + "x.jsonl";
  }
  return {};
}

TEST(SettingsTable, EveryRowGoesThroughTheFileAndBack) {
  PlayerSettings changed;
  for (const SettingRow& row : SettingRows()) {
    SCOPED_TRACE(std::string(row.key));
    PlayerSettings one;
    ASSERT_TRUE(row.Read(one, OtherValue(row)));
    EXPECT_FALSE(row.Same(one, PlayerSettings{}));
    std::optional<PlayerSettings> back = ParseSettings(FormatSettings(one));
    ASSERT_TRUE(back.has_value());
    // A row never kept (auto mode) comes back as its default.
    EXPECT_EQ(row.Same(*back, one), row.kept);
    if (row.kept) row.Copy(one, changed);
    // The file names it with its comment, or not at all.
    const std::string text = FormatSettings(PlayerSettings{});
    EXPECT_EQ(text.find("\n" + std::string(row.key) + " = ") != std::string::npos, row.kept);
  }
  // All at once, too.
  EXPECT_EQ(ParseSettings(FormatSettings(changed)), changed);
}

TEST(SettingsTable, EveryOptionOfARowIsTakenAndDescribed) {
  for (const SettingRow& row : SettingRows()) {
    for (Program program : {Program::kWindow, Program::kRunner}) {
      const std::string_view option = OptionOf(program, row);
      if (option.empty()) continue;
      SCOPED_TRACE(std::string(option));
      std::vector<std::string_view> args = {option};
      std::string value;
      if (row.kind != SettingKind::kFlag) {
        value = row.kind == SettingKind::kText ? "f.jsonl" : std::to_string(row.high);
        args.push_back(value);
      }
      PlayerSettings got;
      if (program == Program::kWindow) {
        std::optional<WindowOptions> w = ParseWindowOptions(args);
        ASSERT_TRUE(w.has_value());
        EXPECT_TRUE(w->settings.Gave(row));
        got = w->settings.settings;
        EXPECT_NE(WindowUsage().find(std::string(option)), std::string::npos);
        EXPECT_NE(WindowHelp().find("\n  " + std::string(option)), std::string::npos);
      } else {
        std::optional<HeadlessOptions> h = ParseHeadlessOptions(args);
        ASSERT_TRUE(h.has_value());
        got = h->settings;
        EXPECT_NE(HeadlessUsage().find(std::string(option)), std::string::npos);
        EXPECT_NE(HeadlessHelp().find("\n  " + std::string(option)), std::string::npos);
      }
      EXPECT_FALSE(row.Same(got, PlayerSettings{}));
    }
  }
  // The window's help names every key of settings.ini.
  for (const SettingRow& row : SettingRows()) {
    if (row.kept) {
      EXPECT_NE(WindowHelp().find(std::string(row.key)), std::string::npos) << row.key;
    }
  }
}

TEST(SettingsTable, TheMenuHoldsEveryRowWithALabel) {
  const AppMenu menu(true);
  const std::string text = menu.Model().AllText();
  for (const SettingRow& row : SettingRows()) {
    if (row.menuLabel.empty()) continue;
    SCOPED_TRACE(std::string(row.key));
    EXPECT_NE(text.find(std::string(row.menuLabel)), std::string::npos);
    if (row.kind == SettingKind::kFlag) {
      EXPECT_TRUE(menu.Has(row.command));
    } else {
      for (int v = row.low; v <= row.high; v += row.menuStep) {
        EXPECT_TRUE(menu.Has(row.command + (v - row.low) / row.menuStep)) << v;
      }
    }
  }
}

TEST(SettingsTable, ThePlayersPageHoldsTheTable) {
  std::ifstream in(std::filesystem::path(TWD3_SOURCE_DIR) / "docs" / "playing.md");
  const std::string page((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(page.empty());
  const std::string table = SettingsTableMarkdown();
  EXPECT_NE(page.find(table), std::string::npos)
      << "docs/playing.md's settings table should read:\n"
      << table;
}

}  // namespace
}  // namespace twd3
