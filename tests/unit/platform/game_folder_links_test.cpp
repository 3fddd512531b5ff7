// Links in a game folder: a downloaded game may hold any, and none may reach a file outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/game_folder.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A game folder beside a folder of secrets, linked to from inside in every way a link can.
class GameFolderLinks : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "twd3-links-XXXXXX").string();
    base_ = mkdtemp(pattern.data());
    game_ = base_ / "game";
    outside_ = base_ / "secret";
    Put(outside_ / "pic.bmp", "SECRET");
    Put(outside_ / "global.sav", "SECRET");
    Put(game_ / "data" / "pic.bmp", "INSIDE");
    Put(game_ / "data" / "deep" / "tune.mid", "INSIDE");
    fs::create_directory_symlink(outside_, game_ / "sub");                   // a folder out
    fs::create_directory_symlink("../secret", game_ / "up");                 // relative, out
    fs::create_directory_symlink("data/../../secret", game_ / "climb");      // climbs out
    fs::create_symlink(outside_ / "global.sav", game_ / "global.sav");       // a file out
    fs::create_symlink("/etc/hostname", game_ / "host.txt");                 // absolute, out
    fs::create_directory_symlink("data", game_ / "pics");                    // a folder in
    fs::create_directory_symlink(game_ / "data", game_ / "abs");             // absolute, in
    fs::create_symlink("../pic.bmp", game_ / "data" / "deep" / "same.bmp");  // climbs, in
    fs::create_symlink("loop2", game_ / "loop1");
    fs::create_symlink("loop1", game_ / "loop2");
  }
  void TearDown() override { fs::remove_all(base_); }

  fs::path base_, game_, outside_;
};

TEST_F(GameFolderLinks, ALinkIsFollowedOnlyWhileItStaysInside) {
  GameFolder folder(game_);
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: nothing is read
    bool outside;       // why: a link leads out
  };
  const Case cases[] = {
      {"sub\\pic.bmp", nullptr, true},
      {"SUB/PIC.BMP", nullptr, true},
      {"up\\pic.bmp", nullptr, true},
      {"climb\\pic.bmp", nullptr, true},
      {"global.sav", nullptr, true},
      {"host.txt", nullptr, true},
      {"data\\..\\sub\\pic.bmp", nullptr, false},
      {"pics\\pic.bmp", "INSIDE", false},
      {"PICS\\Pic.Bmp", "INSIDE", false},
      {"abs\\pic.bmp", "INSIDE", false},
      {"data\\deep\\same.bmp", "INSIDE", false},
      {"loop1", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code why;
    const auto found = folder.Find(c.name, why);
    EXPECT_EQ(found.has_value(), c.bytes != nullptr);
    EXPECT_EQ(why == FolderError::kLeadsOutside, c.outside) << why.message();
    const auto read = folder.Read(c.name, 1 << 20);
    EXPECT_EQ(read ? std::string(read->begin(), read->end()) : "<none>",
              c.bytes ? c.bytes : "<none>");
    EXPECT_EQ(folder.Readable(c.name), c.bytes != nullptr);
    std::error_code sizeWhy;
    EXPECT_EQ(folder.Size(c.name, sizeWhy).has_value(), c.bytes != nullptr);
    uint8_t buffer[16];
    std::error_code readWhy;
    EXPECT_EQ(folder.ReadInto(c.name, buffer, readWhy), c.bytes ? 6u : 0u);
    std::error_code copyWhy;
    EXPECT_EQ(folder.CopyToTemp(c.name, "copy.mid", 1 << 20, copyWhy), c.bytes != nullptr);
  }
  // A file reached through a link inside is named as the scenario names it.
  EXPECT_EQ(folder.Find("PICS\\PIC.BMP"), game_ / "pics" / "pic.bmp");
}

TEST_F(GameFolderLinks, WritesNeverGoThroughALink) {
  GameFolder folder(game_);
  // A link in the file's place is replaced; its target stays as it was.
  ASSERT_TRUE(folder.Write("global.sav", Bytes("FLAGS")));
  EXPECT_FALSE(fs::is_symlink(game_ / "global.sav"));
  EXPECT_EQ(Slurp(game_ / "global.sav"), "FLAGS");
  EXPECT_EQ(Slurp(outside_ / "global.sav"), "SECRET");
  // No folder on the way may be a link, whether it leads out or not.
  for (const char* name : {"sub\\0.sav", "up\\0.sav", "pics\\0.sav", "abs\\0.sav"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(folder.Write(name, Bytes("SLOT")));
    EXPECT_FALSE(folder.Remove(name));
  }
  EXPECT_FALSE(fs::exists(outside_ / "0.sav"));
  EXPECT_FALSE(fs::exists(game_ / "data" / "0.sav"));
  // Removing a link removes the link.
  fs::create_symlink(outside_ / "pic.bmp", game_ / "1.sav");
  EXPECT_TRUE(folder.Remove("1.sav"));
  EXPECT_FALSE(fs::is_symlink(game_ / "1.sav"));
  EXPECT_EQ(Slurp(outside_ / "pic.bmp"), "SECRET");
}

TEST_F(GameFolderLinks, TheSaveFolderKeepsTheSameRules) {
  GameFolder folder(game_);
  const fs::path saves = base_ / "saves";
  Put(saves / "keep", "");
  fs::create_symlink(outside_ / "global.sav", saves / "global.sav");
  folder.SetWriteFallback(saves);
  folder.SetWritableProbe([](const fs::path&) { return false; });
  // The link in the save folder is no file; the game folder's own link is none either.
  EXPECT_FALSE(folder.Read("global.sav", 1 << 20));
  ASSERT_TRUE(folder.Write("global.sav", Bytes("FLAGS")));
  EXPECT_EQ(Slurp(saves / "global.sav"), "FLAGS");
  EXPECT_EQ(Slurp(outside_ / "global.sav"), "SECRET");
}

// A folder swapped for a link to the secrets while the game reads from it: every read gives the
// game's own file or nothing, however the two interleave.
TEST_F(GameFolderLinks, AFolderSwappedForALinkDuringReadsGivesNothingOutside) {
  Put(game_ / "d" / "pic.bmp", "INSIDE");
  fs::create_directory_symlink(outside_, game_ / "swap");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // rename() swaps the two names atomically, over and over.
    const std::string d = (game_ / "d").string(), swap = (game_ / "swap").string(),
                      tmp = (game_ / "tmp").string();
    for (;;) {
      rename(d.c_str(), tmp.c_str());
      rename(swap.c_str(), d.c_str());
      rename(tmp.c_str(), swap.c_str());
    }
  }
  GameFolder folder(game_);
  int inside = 0;
  for (int i = 0; i < 10000; ++i) {
    const auto read = folder.Read("d\\pic.bmp", 1 << 20);
    if (!read) continue;
    const std::string text(read->begin(), read->end());
    ASSERT_EQ(text, "INSIDE") << "read " << i;
    ++inside;
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_GT(inside, 0);
}

TEST(GameFolderLinksInPlay, APictureBehindALinkOutIsNamedForWhatItIs) {
  test::GameRun run({{"0.txt", "*START\nWAVE \"sub\\se.wav\"\nBG \"sub\\pic.bmp\"\nCLICK\n"}},
                    false);
  const fs::path outside = run.Dir().string() + "-outside";
  Put(outside / "pic.bmp", "BM");
  Put(outside / "se.wav", "RIFF");
  fs::create_directory_symlink(outside, run.Dir() / "sub");
  run.Start();
  run.Advance(100);
  const std::string warnings = run.Warnings();
  EXPECT_NE(warnings.find("the sound \"sub\\se.wav\" lies outside the game folder"),
            std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find("the picture \"sub\\pic.bmp\" lies outside the game folder"),
            std::string::npos)
      << warnings;
  fs::remove_all(outside);
}

}  // namespace
}  // namespace twd3
