// A translation checked against a small scenario: each finding at its place, and the overflow
// measured on the game's own page, by the widths the translation is drawn with.
#include "check/translation_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "formats/sjis.h"
#include "script/scenario_loader.h"

namespace twd3 {
namespace {

ScenarioBuffer Load(const std::string& utf8) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "translated";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "0.txt", std::ios::binary) << Utf8ToSjis(utf8);
  GameFolder folder(dir);
  ScenarioBuffer buffer;
  EXPECT_TRUE(LoadScenario(folder, buffer).Loaded());
  return buffer;
}

PoCatalog Catalog(const std::string& language, const std::string& entries) {
  const std::string text =
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\nLanguage: " + language +
      "\\n\"\n\n" + entries;
  PoResult read =
      ReadPoBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "t.po");
  EXPECT_TRUE(std::holds_alternative<PoCatalog>(read)) << std::get<PoError>(read).Text();
  return std::holds_alternative<PoCatalog>(read) ? std::get<PoCatalog>(read) : PoCatalog{};
}

std::string Entry(const std::string& id, const std::string& str, bool fuzzy = false) {
  return std::string(fuzzy ? "#, fuzzy\n" : "") + "msgctxt \"0.txt *START\"\nmsgid \"" + id +
         "\"\nmsgstr \"" + str + "\"\n\n";
}

// "line: rule" for each finding.
std::vector<std::string> Findings(const ScenarioBuffer& b, const PoCatalog& catalog) {
  std::vector<std::string> out;
  for (const Diagnostic& d : CheckTranslation(b, nullptr, catalog, "t.po")) {
    out.push_back(std::to_string(d.line) + ": " + d.rule);
  }
  return out;
}

TEST(TranslationChecksTest, EachFindingAtItsPlace) {
  const ScenarioBuffer b = Load("*START\nあ@\nい@\nう@\nえ\\\nEND\n");
  const PoCatalog catalog = Catalog(
      "en", Entry("あ@", "A@") + Entry("い@", "I@", true) + Entry("う@", "U") + Entry("お@", "O@"));
  EXPECT_EQ(Findings(b, catalog),
            (std::vector<std::string>{"3: translation-fuzzy", "4: translation-markup",
                                      "5: translation-missing", "0: translation-stale"}));
}

TEST(TranslationChecksTest, OverflowIsMeasuredOnTheGamesPageAsTheTranslationIsDrawn) {
  // One row of ten cells, set by the game. Twenty-four narrow letters take twelve cells on the
  // grid but a third of the row as Latin text; a word wraps whole, and the page has no row for it.
  const ScenarioBuffer b =
      Load("*START\nPAGE 0,0,10,1\nFONT 32,32,0,1,\"ＭＳ 明朝\"\nあいう@\nEND\n");
  const std::string narrow = "iiiiiiiiiiiiiiiiiiiiiiii@";
  struct Case {
    std::string language;
    std::string translation;
    bool overflows;
  } cases[] = {
      {"en", narrow, false},
      {"ko", narrow, true},
      {"en", "Wide words WWWWW MMMMMM@", true},
      {"en", "Fits.@", false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found =
        Findings(b, Catalog(c.language, Entry("あいう@", c.translation)));
    const std::vector<std::string> expected =
        c.overflows ? std::vector<std::string>{"4: translation-overflow"}
                    : std::vector<std::string>{};
    EXPECT_EQ(found, expected) << c.language << " " << c.translation;
  }
}

TEST(TranslationChecksTest, APageGoesOnAcrossClickWaitsAndEndsAtAPageWait) {
  // Two rows: the first text takes both, leaving the second none; a page wait starts afresh.
  const ScenarioBuffer b = Load("*START\nPAGE 0,0,10,2\nあ@\nい\\\nう@\nEND\n");
  const PoCatalog catalog =
      Catalog("en", Entry("あ@", "Words that take a row@") +
                        Entry("い\\\\", "And one more row\\\\") + Entry("う@", "Fresh page.@"));
  EXPECT_EQ(Findings(b, catalog), (std::vector<std::string>{"4: translation-overflow"}));
}

}  // namespace
}  // namespace twd3
