// Translations: the PO reader's refusals, the units a translator gets and their contexts, and a
// translation played in place of the original without changing the game.
#include "engine/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>

#include "formats/po_file.h"
#include "formats/sjis.h"
#include "script/scenario_loader.h"
#include "script/text_units.h"
#include "script/translation_plan.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;
using test::GameRun;

std::string Po(const std::string& entries) {
  return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\nLanguage: en\\n\"\n\n" +
         entries;
}

PoCatalog Catalog(const std::string& text) {
  // The bytes are read in place from `text`; "t.po" is only the name that errors carry, no such
  // file is opened.
  PoResult read =
      ReadPoBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "t.po");
  // The streamed message is evaluated only when the check fails, so taking the PoError out of a
  // good result cannot throw here. After a failure the caller gets an empty catalog.
  EXPECT_TRUE(std::holds_alternative<PoCatalog>(read)) << std::get<PoError>(read).Text();
  return std::holds_alternative<PoCatalog>(read) ? std::get<PoCatalog>(read) : PoCatalog{};
}

TEST(PoFileTest, ABrokenFileIsRefusedWithTheLineOfItsFirstProblem) {
  struct Case {
    std::string text;
    size_t line;
    std::string says;
  } cases[] = {
      {"msgid \"x\"\nmsgstr \"y\n", 3, "end-of-line within string"},
      {Po("msgid \"a\"\nmsgstr \"b\"\n\nmsgid x\n"), 7, "keyword"},
      {Po("msgid \"a\"\nmsgstr \"\xff\"\n"), 5, "invalid multibyte"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=SHIFT_JIS\\n\"\n", 0, "UTF-8"},
  };
  for (const Case& c : cases) {
    PoResult read = ReadPoBytes(
        std::span(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()), "broken.po");
    // ASSERT rather than EXPECT: std::get below would throw if the reader had accepted the file.
    ASSERT_TRUE(std::holds_alternative<PoError>(read)) << c.text;
    const PoError& error = std::get<PoError>(read);
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.Text().find(c.says), std::string::npos) << error.Text();
    EXPECT_EQ(error.file, "broken.po");
  }
}

TEST(PoFileTest, WhatIsWrittenReadsBackWithItsContextFlagsAndPlaces) {
  PoCatalog catalog;
  catalog.header = "Content-Type: text/plain; charset=UTF-8\n";
  // The fields set here are context, original, translation, the fuzzy flag, a comment text and the
  // places. The comment text is written too but not compared below.
  catalog.entries.push_back(PoEntry{"0.txt *A", "あ@", "a@", true, "text\n", {{"0.txt", 3}}});
  const fs::path path = fs::temp_directory_path() / "written.po";
  // An empty optional means that the file was written; a value would be the error.
  ASSERT_FALSE(WritePoFile(catalog, path.string()).has_value());
  PoResult read = ReadPoFile(path.string());
  ASSERT_TRUE(std::holds_alternative<PoCatalog>(read));
  const PoEntry& e = std::get<PoCatalog>(read).entries.at(0);
  EXPECT_EQ(e.context, "0.txt *A");
  EXPECT_EQ(e.id, "あ@");
  EXPECT_EQ(e.str, "a@");
  EXPECT_TRUE(e.fuzzy);
  EXPECT_EQ(e.places.at(0), (std::pair<std::string, size_t>{"0.txt", 3}));
}

// Each call writes the same units/0.txt, so a second Load replaces the first one's text. The
// stream is a temporary that closes at the end of its statement, so the bytes are on disk before
// the loader reads them. The returned buffer is the caller's own.
ScenarioBuffer Load(const std::string& utf8) {
  const fs::path dir = fs::temp_directory_path() / "units";
  fs::create_directories(dir);
  std::ofstream(dir / "0.txt", std::ios::binary) << Utf8ToSjis(utf8);
  GameFolder folder(dir);
  ScenarioBuffer buffer;
  EXPECT_TRUE(LoadScenario(folder, buffer).Loaded());
  return buffer;
}

// Pairs of context and original text in the order the units are found, turned back to UTF-8 so
// that they compare with the literals in this file.
std::vector<std::pair<std::string, std::string>> Units(const ScenarioBuffer& b) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const TextUnit& u : FindTextUnits(b))
    out.emplace_back(u.context, SjisToUtf8(UnitSource(b, u, nullptr)));
  return out;
}

// A context is the file and the label above the text. Repeats of the same text are counted within
// one label: the second はい@ under *B gets "#2", while the first does not, although *A has the same
// text. Blanks before a text are left out of the unit, but "/" with its line end and the closing
// wait belong to it. Labels in SELECT give no units.
TEST(TextUnitsTest, EachTextUpToItsWaitAndEachStringIsAUnitWhoseContextLinesElsewhereLeave) {
  const std::string a =
      "*A\nCAPTION \"題\"\nはい@\n  二行の/\n文です。\\\n*B\nはい@\nはい@\n"
      "SELECT 2,\"右\",*A,\"左\",*B\nWRITE 0,0,\"字\"\n";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"0.txt *A", "題"},    {"0.txt *A", "はい@"},    {"0.txt *A", "二行の/\n文です。\\"},
      {"0.txt *B", "はい@"}, {"0.txt *B #2", "はい@"}, {"0.txt *B", "右"},
      {"0.txt *B", "左"},    {"0.txt *B", "字"},
  };
  EXPECT_EQ(Units(Load(a)), expected);
  // New lines above, a new text under *A and a comment: *B's units keep their contexts.
  const std::vector<std::pair<std::string, std::string>> moved =
      Units(Load("; note\nWAIT 1\n*A\nCAPTION \"題\"\n新しい@\nはい@\n  二行の/\n文です。\\\n*B\n"
                 "はい@\nはい@\nSELECT 2,\"右\",*A,\"左\",*B\nWRITE 0,0,\"字\"\n"));
  // Only *B's five units are compared. *A has three units in `expected` and four in `moved`, so
  // counting from the end lines the two up.
  EXPECT_EQ(std::vector(moved.end() - 5, moved.end()),
            std::vector(expected.end() - 5, expected.end()));
}

// The markup here is [13], [19], $V,2, %D10 and @. Case and blanks inside it are free, so "$v, 2"
// and "%d 10" pass, and a "%" or "!" before a blank counts as plain text. A colour left out, two
// colours swapped, a missing "@" or words after it are refused.
TEST(TranslationPlanTest, MarkupMustBeTheOriginalsInOrderWhileWordsAndLineEndsAreFree) {
  const ScenarioBuffer b = Load("*A\n[13]赤[19]い$V,2円。%D10@\n");
  struct Case {
    std::string translation;
    UnitStatus status;
  } cases[] = {
      {"It is [13]red[19], $v, 2 yen.\n%d 10@", UnitStatus::kTranslated},
      {"It is 100% [13]red[19]! $V,2 yen.%D10@", UnitStatus::kTranslated},
      {"It is red, $V,2 yen.%D10@", UnitStatus::kMarkupDiffers},
      {"[13]red[19] $V,2 yen%D10", UnitStatus::kMarkupDiffers},
      {"[19]red[13] $V,2 yen%D10@", UnitStatus::kMarkupDiffers},
      {"[13]red[19] $V,2 yen%D10@ and more", UnitStatus::kMarkupDiffers},
      {"", UnitStatus::kMissing},
  };
  for (const Case& c : cases) {
    // A PO string cannot hold a raw line end, so the first one in the translation is written as
    // the two characters \n. Only the first is converted: a case with two would make a broken
    // file.
    const PoCatalog catalog =
        Catalog(Po("msgctxt \"0.txt *A\"\nmsgid \"[13]赤[19]い$V,2円。%D10@\"\n"
                   "msgstr \"" +
                   c.translation.substr(0, c.translation.find('\n')) +
                   (c.translation.find('\n') != std::string::npos
                        ? "\\n" + c.translation.substr(c.translation.find('\n') + 1)
                        : "") +
                   "\"\n"));
    const TranslationPlan plan = PlanTranslation(b, catalog);
    // The plan has an entry for the unit even where the translation is empty or refused; the
    // status tells them apart.
    ASSERT_EQ(plan.translations.size(), 1u);
    EXPECT_EQ(plan.translations[0].status, c.status) << c.translation;
    // Stale means that the context and original match no unit. An entry refused for its markup
    // still matches its unit.
    EXPECT_TRUE(plan.stale.empty());
  }
  // An entry whose original changed matches no unit.
  const TranslationPlan stale =
      PlanTranslation(b, Catalog(Po("msgctxt \"0.txt *A\"\nmsgid \"青い@\"\nmsgstr \"blue@\"\n")));
  EXPECT_EQ(stale.stale.size(), 1u);
}

// The text drawn on the page, from the backlog's cells.
std::string PageText(GameRun& run) {
  // Cells hold Shift_JIS, one or two bytes each. A zero second byte marks a single-byte letter and
  // is skipped, or it would end up in the text. Only the current page is read, so the text starts
  // afresh after a page turn.
  std::string sjis;
  for (const BacklogCell& c : run.Engine().backlog.current.cells) {
    sjis.push_back(c.bytes[0]);
    if (c.bytes[1]) sjis.push_back(c.bytes[1]);
  }
  return SjisToUtf8(sjis);
}

// The first text ends in "@" and the second in "\", so those two share a page and the third starts
// a new one.
const char kGame[] =
    "*START\nPAGE 0,0,19,4\nDEFINE $N\nMOV $N,7\nこんにちは。@\n$N 個の[13]赤い[19]りんご。\\\n"
    "夜です。@\n";

// `third` is the translation of the last text, with or without its "@". Backslashes are escaped
// twice, for C++ and for PO: four in this source are two in the file and one in the text, the page
// wait.
std::shared_ptr<const PoCatalog> English(const std::string& third) {
  return std::make_shared<const PoCatalog>(
      Catalog(Po("msgctxt \"0.txt *START\"\nmsgid \"こんにちは。@\"\nmsgstr \"Hello.@\"\n\n"
                 "msgctxt \"0.txt *START\"\nmsgid \"$N 個の[13]赤い[19]りんご。\\\\\"\n"
                 "msgstr \"$N [13]red[19] apples.\\\\\"\n\n"
                 "msgctxt \"0.txt *START\"\nmsgid \"夜です。@\"\nmsgstr \"" +
                 third + "\"\n")));
}

TEST(TranslationPlayTest, TheTranslationIsDrawnInPlaceAndTheSavePointsAreTheOriginals) {
  GameRun original({{"0.txt", kGame}});
  // With false the game is not started yet, so the translation is in place before Start() runs the
  // first text.
  GameRun english({{"0.txt", kGame}}, false);
  english.App().SetTranslation(English("It is night.@"), "en.po");
  ASSERT_TRUE(english.Start());
  original.Advance(1000);
  english.Advance(1000);
  EXPECT_EQ(PageText(original), "こんにちは。");
  EXPECT_EQ(PageText(english), "Hello.");
  // This click answers the "@", and the second text joins the first on the same page.
  for (GameRun* run : {&original, &english}) {
    run->Click();
    run->Advance(1000);
  }
  // English is drawn as Latin text, each letter by itself; the value is the game's, in half-width
  // digits.
  EXPECT_EQ(PageText(english), "Hello.7 red apples.");
  // The page turned: the save point taken there is the same in both languages, so a game saved
  // in one loads in the other.
  for (GameRun* run : {&original, &english}) {
    run->Click();
    run->Advance(1000);
  }
  EXPECT_EQ(PageText(english), "It is night.");
  EXPECT_EQ(english.Engine().save.saveRecord, original.Engine().save.saveRecord);
  // The read position counts in the original's bytes, however long the translation is: こんにちは。@
  // takes 13 bytes in Shift_JIS and "Hello.@" takes 7.
  EXPECT_EQ(english.Engine().script.readPos, original.Engine().script.readPos);
}

TEST(TranslationPlayTest, AnEntryWhoseMarkupDiffersShowsTheOriginalAndSaysSoOnce) {
  // The GOTO makes the script loop, so that the refused text is reached a second time.
  GameRun english({{"0.txt", kGame + std::string("GOTO *START\n")}}, false);
  english.App().SetTranslation(English("It is night."), "en.po");
  ASSERT_TRUE(english.Start());
  english.Advance(1000);
  // Two clicks, one for the "@" and one for the "\", lead to the third text, whose entry lacks the
  // "@".
  for (int i = 0; i < 2; ++i) {
    english.Click();
    english.Advance(1000);
  }
  EXPECT_EQ(PageText(english), "夜です。");
  EXPECT_EQ(english.State(), ExecState::ClickWait);
  // Round again: the same text, no second word about it.
  for (int i = 0; i < 4; ++i) {
    // The first click loops to *START, the third reaches the refused text again and the fourth
    // leaves it.
    english.Click();
    english.Advance(1000);
  }
  const std::string warnings = english.Warnings();
  const size_t first = warnings.find("not shown: its markup");
  ASSERT_NE(first, std::string::npos) << warnings;
  EXPECT_EQ(warnings.find("not shown: its markup", first + 1), std::string::npos) << warnings;
}

// The 言語 entry that posts `command`, if the menu has it.
const MenuEntry* LanguageEntry(GameRun& run, int command) {
  for (const MenuEntry& top : run.Window().Menu().Model().bar) {
    for (const MenuEntry& popup : top.entries) {
      for (const MenuEntry& e : popup.entries) {
        if (e.command == command) return &e;
      }
    }
  }
  return nullptr;
}

TEST(TranslationPlayTest, FoundBesideTheGameChosenByLanguageAndSwitchedOnThePageBeingRead) {
  GameRun run({{"0.txt", kGame}}, false);
  fs::create_directories(run.Dir() / "translations");
  run.WriteRaw("translations/en.po",
               Po("msgctxt \"0.txt *START\"\nmsgid \"こんにちは。@\"\nmsgstr \"Hello.@\"\n"));
  // The string is not closed, so the reader refuses this file.
  run.WriteRaw("translations/xx.po", "msgid \"a\"\nmsgstr \"b\n");
  // The setting is matched to the language without regard to case: "EN" picks the one labelled
  // "en".
  run.Host().Settings().translation = "EN";
  ASSERT_TRUE(run.Start());
  run.Advance(1000);
  // A file that cannot be read is left out (its line said on standard error); the other is
  // offered by its language.
  ASSERT_EQ(run.Engine().config.translations.size(), 1u);
  EXPECT_EQ(run.Engine().config.translations[0].label, "en");
  EXPECT_EQ(PageText(run), "Hello.");
  // The translations' commands follow kCmdOriginal, so the first one offered is kCmdOriginal + 1.
  ASSERT_NE(LanguageEntry(run, kCmdOriginal + 1), nullptr);
  EXPECT_TRUE(LanguageEntry(run, kCmdOriginal + 1)->Checked(run.Host().Settings()));
  EXPECT_FALSE(LanguageEntry(run, kCmdOriginal)->Checked(run.Host().Settings()));

  // L: the same page in the original, the game where it was, the backlog no page longer.
  const int32_t readPos = run.Engine().script.readPos;
  const size_t pages = run.Engine().backlog.pages.size();
  // The first L leaves English for the original and the second comes back. Each redraws the page,
  // which must neither move the script nor add to the backlog.
  for (const char* shown : {"こんにちは。", "Hello."}) {
    run.Window().OnKeyDown('L');
    run.Advance(1000);
    EXPECT_EQ(PageText(run), shown);
    EXPECT_EQ(run.State(), ExecState::ClickWait);
    EXPECT_EQ(run.Engine().script.readPos, readPos);
    EXPECT_EQ(run.Engine().backlog.pages.size(), pages);
  }
  // 言語 → 原文: the choice is the player's setting from now on.
  run.Window().OnCommand(kCmdOriginal);
  run.Advance(1000);
  EXPECT_EQ(PageText(run), "こんにちは。");
  EXPECT_EQ(run.Host().Settings().translation, "original");
  EXPECT_TRUE(LanguageEntry(run, kCmdOriginal)->Checked(run.Host().Settings()));
}

TEST(TranslationPlayTest, AGameWithoutTranslationsHasNoLanguageMenuAndLDoesNothing) {
  // Started at once and with no translations folder, so there is nothing to offer or to switch to.
  GameRun run({{"0.txt", kGame}});
  run.Advance(1000);
  EXPECT_EQ(LanguageEntry(run, kCmdOriginal), nullptr);
  EXPECT_FALSE(run.Window().MenuHas(kCmdSwitchLanguage));
  run.Window().OnKeyDown('L');
  run.Advance(1000);
  EXPECT_EQ(PageText(run), "こんにちは。");
}

}  // namespace
}  // namespace twd3
