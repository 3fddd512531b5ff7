// Scenario files saved as UTF-8 load as the same Shift_JIS bytes; Shift_JIS files never pass
// for UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/sjis.h"
#include "script/scenario_loader.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string Loaded(const std::vector<std::pair<std::string, std::string>>& rawFiles,
                   ScenarioLoad* load = nullptr) {
  test::GameRun game({}, false);
  for (const auto& [name, bytes] : rawFiles) game.WriteRaw(name, bytes);
  GameFolder folder(game.Dir());
  ScenarioBuffer buffer;
  const ScenarioLoad result = LoadScenario(folder, buffer);
  if (load) *load = result;
  return std::string(buffer.bytes.begin(), buffer.bytes.end());
}

constexpr const char* kText = "*start\n「ようこそ」と彼女は言った。ｱｲｳ\\\ngoto *start\n";

TEST(Utf8Scenario, LoadsAsTheSameShiftJisBytes) {
  const std::string sjis = Loaded({{"0.txt", Utf8ToSjis(kText)}});
  ASSERT_FALSE(sjis.empty());
  EXPECT_EQ(Loaded({{"0.txt", kText}}), sjis);
  EXPECT_EQ(Loaded({{"0.txt", std::string("\xEF\xBB\xBF") + kText}}), sjis);
  // CR LF line ends, and a .scp twin of the UTF-8 text.
  std::string crlf;
  for (const char* c = kText; *c; ++c) crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
  EXPECT_EQ(Loaded({{"0.txt", crlf}}), sjis);
  std::string scrambled = kText;
  for (char& c : scrambled) c = static_cast<char>(c ^ kScrambleKey);
  EXPECT_EQ(Loaded({{"0.scp", scrambled}}), sjis);
}

TEST(Utf8Scenario, ACharacterWithoutACp932FormIsNamedByFileLineAndColumn) {
  ScenarioLoad load;
  Loaded({{"0.txt", "*START\nGOTO *NEXT\n"}, {"1.txt", "*NEXT\n「雪だ❄」\\\nEND\n"}}, &load);
  EXPECT_EQ(load.status, ScenarioLoad::Status::kBadCharacter);
  EXPECT_EQ(load.badCharacter.file, "1.txt");
  EXPECT_EQ(load.badCharacter.line, 2);
  EXPECT_EQ(load.badCharacter.column, 4);
  EXPECT_EQ(load.badCharacter.character, "❄");
  EXPECT_EQ(load.badCharacter.lineText, "「雪だ❄」\\");
}

TEST(Utf8Scenario, DetectionTable) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"*START\nGOTO *START\n", false},                 // ASCII is the same either way
      {"\xEF\xBB\xBF*START\n", true},                    // a byte-order mark decides
      {"「こんにちは」\n", true},                        // valid UTF-8, not Shift_JIS
      {Utf8ToSjis("「こんにちは」\n"), false},           // Shift_JIS
      {Utf8ToSjis("ｱｲｳｴｵ 半角カナ\n"), false},           // half-width katakana bytes
      {"caf\xC3\xA9\n", false},  // valid in both (two half-width katakana): Shift_JIS wins
      {"\xE2\x80\x94\n", true},  // an em dash: its last byte leads a pair that the LF cuts
      // Short Japanese UTF-8 that is also valid Shift_JIS: three-byte characters decide.
      {"*START\nこんにちは\\\nGOTO *START\n", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8Scenario(Bytes(c.bytes)), c.utf8) << SjisToUtf8(c.bytes);
  }
}

// Every Shift_JIS scenario file the repository holds (test games, the demo, the fuzz seeds) is
// read as Shift_JIS.
TEST(Utf8Scenario, NoShiftJisFileOfTheRepositoryPassesForUtf8) {
  const fs::path root = TWD3_SOURCE_DIR;
  // N.txt or N.src (a file a test scrambles into N.scp).
  auto scenarioName = [](const std::string& name) {
    const size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 &&
           name.find_first_not_of("0123456789") == dot &&
           (name.substr(dot) == ".txt" || name.substr(dot) == ".src");
  };
  int checked = 0;
  for (const char* top : {"tests", "games", "fuzz/corpus/scenario"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      const bool seed = entry.path().parent_path().filename() == "scenario";
      if (!seed && !scenarioName(name)) continue;
      // The one game written in UTF-8 on purpose.
      if (entry.path().string().find("utf8_scenario") != std::string::npos) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      EXPECT_FALSE(IsUtf8Scenario(Bytes(bytes))) << entry.path();
      ++checked;
    }
  }
  EXPECT_GT(checked, 40);
}

}  // namespace
}  // namespace twd3
