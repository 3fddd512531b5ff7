#include "platform/common/settings_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/user_dirs.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFile, ReadsWhatItKnowsAndHoldsValuesToTheirRange) {
  struct Case {
    const char* text;
    PlayerSettings expected;
  };
  // Each expected value starts from the defaults and changes only what its text names, so the
  // cases also show that other fields are left alone.
  PlayerSettings scaled;
  scaled.scale = 3;
  scaled.fullScreen = true;
  PlayerSettings smooth;
  smooth.smoothText = true;
  smooth.autoSpeed = 9;
  smooth.volume = 0;
  PlayerSettings fit;
  fit.scale = 0;
  PlayerSettings reading;
  reading.textSpeed = 1;
  reading.skipReadOnly = true;
  // Numbers out of range are moved to the nearest limit: auto_speed 42 becomes 9, volume -5
  // becomes 0 and text_speed 0 becomes 1. A scale of 0 is a value of its own and stays. The last
  // row has a byte order mark and CRLF line ends, which must not spoil the first section name or
  // the values.
  const Case cases[] = {
      {"", PlayerSettings{}},
      {"[player]\nscale = 3\nfull_screen = yes\n", scaled},
      {"; a comment\n[player]\nsmooth_text=on\nauto_speed = 42\nvolume = -5\n", smooth},
      {"[player]\nscale = 0\n", fit},
      {"[player]\ntext_speed = 0\nskip_read_only = yes\n", reading},
      // Other sections and unknown keys belong to later versions.
      {"[window]\nscale = 5\n[player]\ncolour = blue\n", PlayerSettings{}},
      {"\xEF\xBB\xBF[player]\r\nscale = 3\r\nfull_screen = 1\r\n", scaled},
  };
  for (const Case& c : cases) {
    std::optional<PlayerSettings> got = ParseSettings(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.expected) << c.text;
  }
}

TEST(SettingsFile, DamageIsRefused) {
  using namespace std::string_literals;
  // A value that cannot be read as its type refuses the whole text, unlike a number that is merely
  // too large. The s suffix keeps the full length of the last string; without it the text would
  // end at the zero byte and be valid.
  for (const std::string& text :
       {"[player\nscale = 2\n"s, "[player]\nscale\n"s, "[player]\nscale = two\n"s,
        "[player]\nfull_screen = perhaps\n"s, "[player]\nskip_read_only = 2\n"s,
        "[player]\nscale = 2\n\0scale = 3\n"s}) {
    EXPECT_FALSE(ParseSettings(text).has_value()) << text;
  }
}

TEST(SettingsFile, WhatIsWrittenReadsBackTheSame) {
  // The numbers lie inside their ranges, so no limit alters them on the way back.
  PlayerSettings s;
  s.scale = 2;
  s.fullScreen = true;
  s.smoothText = true;
  s.autoSpeed = 7;
  s.volume = 40;
  s.textSpeed = 8;
  s.skipReadOnly = true;
  s.wholeScale = true;
  s.sharpPixels = true;
  std::optional<PlayerSettings> back = ParseSettings(FormatSettings(s));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, s);
}

class SettingsFileOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("twd3-settings-test-" + std::to_string(getpid()));
    // Clears leftovers of an earlier run with the same process id. The folder is deliberately not
    // created: saving has to make it.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SettingsFileOnDisk, SavedInANewFolderWithoutLeftovers) {
  const fs::path path = dir_ / "twd3" / "settings.ini";
  PlayerSettings s;
  s.smoothText = true;
  ASSERT_TRUE(SaveSettingsFile(path, s));
  std::string warning;
  EXPECT_EQ(LoadSettingsFile(path, &warning), s);
  EXPECT_EQ(warning, "");
  s.scale = 4;
  // The second save meets an existing file, which it must replace.
  ASSERT_TRUE(SaveSettingsFile(path, s));
  EXPECT_EQ(LoadSettingsFile(path, &warning), s);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);  // no temporary file stays behind
}

// A run killed while it saved left its temporary file; the next one to read the settings removes
// it, and keeps a live writer's.
TEST_F(SettingsFileOnDisk, ReadingRemovesTheTemporaryFileOfAKilledWriter) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  fs::create_directories(dir_);
  const fs::path dead = dir_ / (".settings.ini.twd3-" + std::to_string(child) + "-0.tmp");
  const fs::path live = dir_ / (".settings.ini.twd3-" + std::to_string(getpid()) + "-0.tmp");
  std::ofstream(dead) << "[player]\n";
  std::ofstream(live) << "[player]\n";
  std::string warning;
  EXPECT_EQ(LoadSettingsFile(dir_ / "settings.ini", &warning), PlayerSettings{});
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
}

TEST_F(SettingsFileOnDisk, MissingGivesDefaultsQuietlyDamagedWithAWarning) {
  std::string warning;
  EXPECT_EQ(LoadSettingsFile(dir_ / "none.ini", &warning), PlayerSettings{});
  EXPECT_EQ(warning, "");
  fs::create_directories(dir_);
  std::ofstream(dir_ / "bad.ini") << "[player]\nscale = big\n";
  // Damage gives the complete defaults, never a mixture with the lines that could be read.
  EXPECT_EQ(LoadSettingsFile(dir_ / "bad.ini", &warning), PlayerSettings{});
  EXPECT_NE(warning.find("damaged"), std::string::npos) << warning;
}

TEST(UserDirs, PicturesFolderFromUserDirsText) {
  const fs::path home = "/home/player";
  struct Case {
    const char* text;
    const char* expected;
  };
  // Only a quoted value that is absolute or starts with $HOME is taken; the others give an empty
  // path. The key must match as a whole, so XDG_PICTURES_DIRX does not count.
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/player/Bilder"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n",
       "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/player"},
      {"XDG_PICTURES_DIR=\"relative\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/unquoted\n", ""},
      {"XDG_PICTURES_DIRX=\"/x\"\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserDirFromText(c.text, "XDG_PICTURES_DIR", home), fs::path(c.expected)) << c.text;
  }
}

TEST(UserDirs, FileNamesAreMadeSafe) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A run of unusable characters becomes one underscore, and none is left at either end: in "夢の/跡
  // (1)" the blank and bracket together give one, and the closing bracket gives nothing. The
  // literal with \xfe is split because the b after it would be read as another hex digit.
  const Case cases[] = {
      {"My Game", "My_Game"},
      {"../../etc", "etc"},
      {".hidden", "hidden"},
      {"夢の/跡 (1)", "夢の_跡_1"},
      {"a\xff\xfe"
       "b",
       "a_b"},
      {"///", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitiseFileName(c.in), c.out) << c.in;
  // The limit is in bytes. Each of these characters takes three, so two make 6 and a third would
  // need 9.
  EXPECT_EQ(SanitiseFileName("ああああ", 7), "ああ");  // cut at a character boundary
}

}  // namespace
}  // namespace twd3
