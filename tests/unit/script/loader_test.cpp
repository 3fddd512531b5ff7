#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "script/scenario_loader.h"

namespace twd3 {
namespace {

std::string Folded(const std::string& file, bool scrambled = false) {
  std::string input = file;
  if (scrambled) {
    for (char& c : input) c = static_cast<char>(c ^ kScrambleKey);
  }
  std::vector<uint8_t> out;
  bool trail = false;
  AppendScenarioFile(std::span(reinterpret_cast<const uint8_t*>(input.data()), input.size()),
                     scrambled, trail, out);
  return std::string(out.begin(), out.end());
}

TEST(ScenarioLoader, FoldsOnlySingleByteLetters) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"goto *start", "GOTO *START\n"},
      {"\xb1"
       "a",
       "\xb1"
       "A\n"},  // half-width katakana is one byte
      {"\x88\x9f"
       "a",
       "\x88\x9f"
       "a\n"},  // a trail byte in lead range protects the next
      {"\x82\xa0"
       "ab",
       "\x82\xa0"
       "AB\n"},                    // an ordinary pair
      {"a\r\nb\rc", "A\nB\rC\n"},  // text mode: CR LF becomes LF, lone CR stays
      {"ab\x1a"
       "cd",
       "AB\n"},    // Ctrl-Z ends a text file
      {"", "\n"},  // an empty file is one LF
  };
  for (const Case& c : cases) EXPECT_EQ(Folded(c.in), c.out) << c.in;
  // Scrambled files are binary: CR bytes stay and Ctrl-Z is data.
  EXPECT_EQ(Folded("a\r\nb\x1a", true), "A\r\nB\x1a\n");
}

TEST(ScenarioLoader, LeadByteAtTheEndProtectsTheNextFile) {
  std::vector<uint8_t> out;
  bool trail = false;
  const uint8_t first[] = {'x', 0x82};
  const uint8_t second[] = {'a', 'b'};
  AppendScenarioFile(first, false, trail, out);
  AppendScenarioFile(second, false, trail, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "X\x82\naB\n");
}

class FolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "twd3-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::filesystem::path& name, std::string bytes) {
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::filesystem::path dir;
};

TEST_F(FolderTest, LoadsTheRunOfNumberedFilesPreferringText) {
  Write("0.txt", "a");
  Write("0.scp", "ignored");
  std::string scrambled = "b";
  for (char& c : scrambled) c = static_cast<char>(c ^ kScrambleKey);
  Write("1.SCP", scrambled);
  Write("2.txt", "c");
  Write("4.txt", "after the gap");
  GameFolder folder(dir);
  ScenarioBuffer buffer;
  ASSERT_TRUE(LoadScenario(folder, buffer).Loaded());
  EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.end()), std::string("A\nB\nC\n\0", 7));
}

TEST_F(FolderTest, TheTextAsWrittenStandsBesideTheFoldedOneAtTheSamePositions) {
  Write("0.txt", "goto *Start\r\nHello \x88\x9f" "a\x1a" "dropped");
  std::string scrambled = "Mixed\r\n";
  for (char& c : scrambled) c = static_cast<char>(c ^ kScrambleKey);
  Write("1.scp", scrambled);
  GameFolder folder(dir);
  ScenarioBuffer folded, kept;
  ASSERT_TRUE(LoadScenario(folder, folded).Loaded());
  ASSERT_TRUE(LoadScenario(folder, kept, LetterCase::kAlsoWritten).Loaded());
  EXPECT_TRUE(folded.written.empty());
  EXPECT_EQ(kept.bytes, folded.bytes);
  const char folds[] = "GOTO *START\nHELLO \x88\x9f" "a\nMIXED\r\n\n";
  const char as[] = "goto *Start\nHello \x88\x9f" "a\nMixed\r\n\n";
  EXPECT_EQ(std::string(kept.bytes.begin(), kept.bytes.end()), std::string(folds, sizeof folds));
  EXPECT_EQ(std::string(kept.written.begin(), kept.written.end()), std::string(as, sizeof as));
  EXPECT_EQ(kept.WrittenAt(0), 'g');
  EXPECT_EQ(folded.WrittenAt(0), 'G');
  EXPECT_EQ(kept.WrittenAt(-1), 0);
  EXPECT_EQ(kept.WrittenAt(1000), 0);
}

TEST_F(FolderTest, FilesThatShrinkAsTheyFoldLeaveNoGap) {
  Write("0.txt", "a\r\nb\r\n");
  Write("1.txt",
        "c\x1a"
        "dropped");
  std::string scrambled = "e\r\n";
  for (char& c : scrambled) c = static_cast<char>(c ^ kScrambleKey);
  Write("2.scp", scrambled);
  Write("3.txt", "f");
  GameFolder folder(dir);
  ScenarioBuffer buffer;
  ASSERT_TRUE(LoadScenario(folder, buffer).Loaded());
  EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.end()),
            std::string("A\nB\n\nC\nE\r\n\nF\n\0", 14));
}

TEST_F(FolderTest, RefusesFilesTogetherOverTheLimit) {
  Write("0.txt", "*START\n");
  Write("1.scp", "END\n");
  GameFolder folder(dir);
  ScenarioBuffer buffer;
  EXPECT_TRUE(LoadScenario(folder, buffer, 11).Loaded());
  const ScenarioLoad over = LoadScenario(folder, buffer, 10);
  EXPECT_EQ(over.status, ScenarioLoad::Status::kTooLarge);
  EXPECT_EQ(over.totalBytes, 11u);
  EXPECT_FALSE(buffer.Loaded());
}

// A folder where a scenario file should be ends the run as a gap does, and is named with the
// reason; one whose twin stands in for it is not.
TEST_F(FolderTest, NamesTheFilesItCannotRead) {
  struct Case {
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> files;
    std::string loaded;  // empty: no scenario
    std::vector<std::string> unreadable;
  };
  const std::string scrambledB(1, static_cast<char>('b' ^ kScrambleKey));
  const Case cases[] = {
      {{"0.txt"}, {}, "", {"0.txt"}},
      {{"0.scp"}, {}, "", {"0.scp"}},
      {{"1.txt"}, {{"0.txt", "a"}}, std::string("A\n\0", 3), {"1.txt"}},
      {{"0.txt"}, {{"0.scp", scrambledB}}, std::string("B\n\0", 3), {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::filesystem::path game = dir / std::to_string(n++);
    std::filesystem::create_directory(game);
    for (const auto& name : c.folders) std::filesystem::create_directory(game / name);
    for (const auto& [name, bytes] : c.files) Write(game.filename() / name, bytes);
    GameFolder folder(game);
    ScenarioBuffer buffer;
    const ScenarioLoad load = LoadScenario(folder, buffer);
    EXPECT_EQ(load.Loaded(), !c.loaded.empty()) << game;
    EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.end()), c.loaded) << game;
    std::vector<std::string> names;
    for (const auto& failure : load.unreadable) {
      names.push_back(failure.name);
      EXPECT_EQ(failure.error, std::errc::is_a_directory) << failure.name;
    }
    EXPECT_EQ(names, c.unreadable) << game;
  }
}

TEST_F(FolderTest, FileWithoutReadPermissionLoadsEmptyAndIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read any file";
  Write("0.txt", "*START\n");
  std::filesystem::permissions(dir / "0.txt", std::filesystem::perms::none);
  GameFolder folder(dir);
  ScenarioBuffer buffer;
  const ScenarioLoad load = LoadScenario(folder, buffer);
  ASSERT_TRUE(load.Loaded());
  EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.end()), std::string("\n\0", 2));
  ASSERT_EQ(load.unreadable.size(), 1u);
  EXPECT_EQ(load.unreadable[0].name, "0.txt");
  EXPECT_EQ(load.unreadable[0].error, std::errc::permission_denied);
}

TEST_F(FolderTest, NoFirstFileMeansNoScenario) {
  Write("1.txt", "a");
  GameFolder folder(dir);
  ScenarioBuffer buffer;
  EXPECT_FALSE(LoadScenario(folder, buffer).Loaded());
  EXPECT_EQ(buffer.At(0), 0);
  EXPECT_EQ(buffer.At(-1), 0);
}

}  // namespace
}  // namespace twd3
