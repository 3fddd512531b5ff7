// Latin text: the case kept where text is shown, letters by their own widths, rows broken at
// spaces, Japanese on its grid; and the grid's own rules where the mode is off.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/game_run.h"
#include "text/latin_layout.h"

namespace twd3 {
namespace {

using test::GameRun;

// The page's painted cells as words: the letters of each run of cells on one row with no gap
// wider than a space between them, and the row (0 up) each word stands on.
struct Word {
  std::string text;
  int row;
  int64_t x;
  bool operator==(const Word&) const = default;
};

std::vector<Word> Words(GameRun& run) {
  Engine& e = run.Engine();
  std::vector<Word> words;
  int64_t lastEnd = 0;
  int lastRow = -1;
  for (const BacklogCell& cell : e.backlog.current.cells) {
    const int row =
        static_cast<int>((cell.y - e.text.textOriginY) / (e.text.glyphHeight + e.text.glyphGapY));
    if (cell.bytes[0] == ' ') {
      lastRow = -1;  // a space ends the word
      continue;
    }
    // A letter drawn right at the end of the one before it is of the same word.
    if (words.empty() || row != lastRow || cell.x != lastEnd) {
      words.push_back({"", row, cell.x});
    }
    for (char c : cell.bytes) {
      if (c) words.back().text.push_back(c);
    }
    const FontRequest& font = e.backlog.current.fonts[cell.font];
    lastEnd = font.proportional
                  ? cell.x + e.fonts.LatinAdvance(font, static_cast<uint8_t>(cell.bytes[0]))
                  : cell.x + e.text.glyphWidth + e.text.glyphGapX;
    lastRow = row;
  }
  return words;
}

std::string Letters(GameRun& run) {
  std::string out;
  for (const Word& w : Words(run)) out += w.text;
  return out;
}

TEST(LatinText, ShownTextKeepsItsCaseAndNamesAreStillMatchedWhateverTheirs) {
  GameRun run({{"twd3.def", "latin-text"},
               {"0.txt",
                "*Start\ndefine $Gold\nmov $GOLD,7\ncaption \"My Game\"\ngoto *Next\n*NEXT\n"
                "Hello World, $gold coins.\nWrite 300,300,\"Ab\"\n"
                "SELECT 2,\"Go North\",*north,\"Stay\",*Stay\n*NORTH\n*stay\nEND\n"}});
  run.Advance(1000);
  ASSERT_EQ(run.State(), ExecState::ChoiceWait) << run.Warnings();
  EXPECT_EQ(Letters(run), "HelloWorld,7coins.AbGoNorthStay");
  EXPECT_EQ(run.Engine().config.windowCaption, "My Game");
  EXPECT_EQ(run.Engine().choices.choiceText[1], "Stay");
  EXPECT_EQ(run.Engine().choices.choiceLabel[1], "*STAY");
}

TEST(LatinText, OffTheGridPairsAndFoldsAsEver) {
  GameRun run({{"0.txt", "*START\n「Hello, $A」@\nCLICK\n"}});
  run.Advance(200);
  // Letters fold and pair up, and "$" inside a pair is drawn.
  std::string cells;
  for (const BacklogCell& c : run.Engine().backlog.current.cells) cells += std::string(c.bytes, 2);
  EXPECT_EQ(cells.substr(2, 9), "HELLO, $A");
}

TEST(LatinText, AnOptionOfWideLettersCanBeClickedAllAlong) {
  GameRun run({{"twd3.def", "latin-text"},
               {"0.txt", "*START\nSELECT 2,\"WWWWWW\",*A,\"ii\",*A\n*A\nEND\n"}});
  run.Advance(200);
  ASSERT_EQ(run.State(), ExecState::ChoiceWait) << run.Output();
  Engine& e = run.Engine();
  const FontRequest font{e.text.fontFace, 32, 16, 700, false, true};
  const int64_t width = 6 * e.fonts.LatinAdvance(font, 'W');
  EXPECT_GT(width, 4 * 32);  // more than the grid's cells for six bytes
  EXPECT_GE(int64_t{e.choices.choiceCells} * 32, width);
}

TEST(LatinText, TheSettingTurnsItOnAsTheGameDoes) {
  GameRun run({{"0.txt", "*START\nquick Brown@\nCLICK\n"}}, false);
  run.Host().Settings().latinText = true;
  ASSERT_TRUE(run.Start());
  run.Advance(200);
  ASSERT_EQ(run.State(), ExecState::ClickWait) << run.Warnings();
  EXPECT_EQ(Letters(run), "quickBrown");
}

TEST(LatinText, WordsWrapWholeAtSpacesAndOnlyAWordLongerThanARowBreaks) {
  // Rows of 8 cells, 256 pixels: about fifteen letters each.
  GameRun run({{"twd3.def", "latin-text"},
               {"0.txt",
                "*START\nPAGE 12,16,8,10\nalpha beta gamma delta epsilon zeta eta theta\n"
                "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz end@\nCLICK\n"}});
  run.Advance(200);
  ASSERT_EQ(run.State(), ExecState::ClickWait) << run.Output();
  const std::vector<Word> words = Words(run);
  const Engine& e = run.Engine();
  const FontRequest font{e.text.fontFace, 32, 16, 700, false, true};
  auto width = [&](const std::string& w) {
    int64_t n = 0;
    for (char c : w) n += run.Engine().fonts.LatinAdvance(font, static_cast<uint8_t>(c));
    return n;
  };
  // The first line's words, each whole; a word begins a row only when it would not have fitted
  // on the one before (after a space), and never does the row begin with a space.
  const std::vector<std::string> first = {"alpha",   "beta", "gamma", "delta",
                                          "epsilon", "zeta", "eta",   "theta"};
  ASSERT_GE(words.size(), first.size());
  int rowsOfFirst = 1;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(words[i].text, first[i]);
    if (i == 0 || words[i].row == words[i - 1].row) continue;
    ++rowsOfFirst;
    EXPECT_EQ(words[i].row, words[i - 1].row + 1);
    EXPECT_EQ(words[i].x, 12) << first[i];
    const int64_t end = words[i - 1].x - 12 + width(first[i - 1]) + width(" ");
    EXPECT_GT(end + width(first[i]), 8 * 32) << first[i];
  }
  EXPECT_GE(rowsOfFirst, 2);
  EXPECT_LT(rowsOfFirst, 8);
  // The long word begins its own row (the line end) and breaks where the rows end, no hyphen.
  std::string alphabet;
  int pieces = 0;
  for (size_t i = first.size(); i < words.size(); ++i) {
    if (words[i].text == "end") continue;
    alphabet += words[i].text;
    ++pieces;
    EXPECT_EQ(words[i].x, 12) << words[i].text;
    EXPECT_EQ(words[i].row, words[first.size() - 1].row + pieces);
  }
  EXPECT_EQ(alphabet, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
  EXPECT_GE(pieces, 3);
}

TEST(LatinText, AWrapPastTheLastRowOverflowsThePage) {
  GameRun run({{"twd3.def", "latin-text"},
               {"0.txt", "*START\nPAGE 12,16,3,2\nwords that need more rows than two@\nCLICK\n"}});
  run.Advance(200);
  EXPECT_TRUE(run.Engine().Failed());
  EXPECT_NE(run.Output().find("文字がはみ出してしまいました"), std::string::npos) << run.Output();
}

TEST(LatinText, JapaneseTakesTheNextWholeCellAndTheCursorStandsAtThePen) {
  GameRun run({{"twd3.def", "latin-text"}, {"0.txt", "*START\nab日本 c@\nCLICK\n"}});
  run.Advance(200);
  ASSERT_EQ(run.State(), ExecState::ClickWait) << run.Warnings();
  const Engine& e = run.Engine();
  const auto& cells = e.backlog.current.cells;
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[4].bytes[0], ' ');  // kept for the backlog, without ink
  // 日 goes into the first whole cell after "ab", 本 into the next; "c" after a space.
  const int64_t step = e.text.glyphWidth + e.text.glyphGapX;
  EXPECT_EQ((cells[2].x - e.text.textOriginX) % step, 0);
  EXPECT_GT(cells[2].x, cells[1].x);
  EXPECT_LE(cells[2].x, cells[1].x + 2 * step);
  EXPECT_EQ(cells[3].x, cells[2].x + step);
  EXPECT_EQ(cells[4].x, cells[3].x + step);
  EXPECT_GT(cells[5].x, cells[3].x + step);
  EXPECT_LT(cells[5].x, cells[3].x + 2 * step);
  EXPECT_TRUE(e.text.latinPen.StandsAt(e.text.textCol, e.text.textRow));
  EXPECT_EQ(e.text.CellX(e.text.textCol), cells[3].x + 2 * step);
}

TEST(LatinText, ALineIsACommandOnlyWhenItsFirstWordIsAKeyword) {
  GameRun run({{"twd3.def", "latin-text"},
               {"0.txt", "*START\nHello there.\nGoing home.\nWait 1\nEnd.\nBye@\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::DelayWait) << run.Warnings();
  EXPECT_EQ(Letters(run), "Hellothere.Goinghome.");
  run.Advance(300);
  EXPECT_EQ(run.State(), ExecState::ClickWait) << run.Warnings();
  EXPECT_EQ(Letters(run), "Hellothere.Goinghome.End.Bye");
}

TEST(LatinText, ABlankAfterMarkupIsTheTextsOwnSpace) {
  const auto xs = [](const char* line) {
    GameRun run({{"twd3.def", "latin-text"},
                 {"0.txt", std::string("*START\nDEFINE $G:MOV $G,5\n") + line + "@\nCLICK\n"}});
    run.Advance(200);
    std::vector<int64_t> out;
    for (const BacklogCell& c : run.Engine().backlog.current.cells) out.push_back(c.x);
    return out;
  };
  EXPECT_EQ(xs("a $G b"), xs("a 5 b"));
  EXPECT_EQ(xs("a[13] b"), xs("a b"));
  EXPECT_NE(xs("a[13] b"), xs("a[13]b"));
}

TEST(LatinText, AnyGeometryIsDrawnOrStopsThePageButNeverReachesOutside) {
  for (const char* setup :
       {"FONT -32,32,0,1,\"ＭＳ 明朝\"", "FONT 32,32,-40,1,\"ＭＳ 明朝\"", "PAGE 12,16,0,13",
        "PAGE 12,16,-4,13", "LOCATE 2147483647,0", "LOCATE -5,-5", "LOCATE 2147483647,2147483647",
        "FONT 2000,2000,0,0,\"ＭＳ 明朝\"", "PAGE -2147483648,-2147483648,3,3"}) {
    GameRun run({{"twd3.def", "latin-text"},
                 {"0.txt", std::string("*START\nDEFINE $V:MOV $V,-12\n") + setup +
                               "\nSome words $V,5 日本 and there.@\nWRITE 0,0,\"x\"\nCLICK\n"}});
    run.Advance(300);
    run.Click();
    run.Advance(300);
    EXPECT_TRUE(run.Engine().Failed() || run.State() == ExecState::CommandClickWait)
        << setup << ": " << run.Output();
  }
}

TEST(LatinPen, StandsOnlyWhereItWasLeftAndMovesThePositionToTheNextWholeCell) {
  struct Case {
    int64_t x;
    int32_t col;
  };
  for (const Case& c :
       {Case{0, 0}, Case{1, 1}, Case{31, 1}, Case{32, 1}, Case{33, 2}, Case{608, 19}}) {
    TextState t;
    LatinPen pen = CurrentLatinPen(t);
    pen.x = c.x;
    LeaveLatinPen(t, pen);
    EXPECT_EQ(t.textCol, c.col) << c.x;
    EXPECT_EQ(CurrentLatinPen(t).x, c.x) << c.x;
    t.textRow = 1;  // a new row, a clear, LOCATE: the pen is back on the grid
    EXPECT_EQ(CurrentLatinPen(t).x, int64_t{c.col} * 32) << c.x;
  }
  TextState narrow;
  narrow.glyphWidth = -5;  // FONT may give any width: the step stays positive
  EXPECT_EQ(LatinCellStep(narrow), 1);
  narrow.textCols = -3;
  EXPECT_EQ(LatinRowWidth(narrow), 0);
  EXPECT_TRUE(LatinFits(narrow, CurrentLatinPen(narrow), 100));  // a row's first word always fits
}

}  // namespace
}  // namespace twd3
