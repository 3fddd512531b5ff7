#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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
  void Write(const std::string& name, std::string bytes) {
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
  ASSERT_TRUE(LoadScenario(folder, buffer));
  EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.end()), std::string("A\nB\nC\n\0", 7));
}

TEST_F(FolderTest, NoFirstFileMeansNoScenario) {
  Write("1.txt", "a");
  GameFolder folder(dir);
  ScenarioBuffer buffer;
  EXPECT_FALSE(LoadScenario(folder, buffer));
  EXPECT_EQ(buffer.At(0), 0);
  EXPECT_EQ(buffer.At(-1), 0);
}

}  // namespace
}  // namespace twd3
