// How the interpreter hands text to the message area: rows, waits, pauses and markup.
#include <gtest/gtest.h>

#include "support/game_run.h"

namespace twd3 {
namespace {

using test::GameRun;

struct Position {
  int col, row;
  bool operator==(const Position&) const = default;
};

Position At(GameRun& run) {
  return {run.Engine().text.textCol, run.Engine().text.textRow};
}

TEST(TextLoop, RowsFollowLineEndsAndEmptyLines) {
  GameRun run({{"0.txt", "*START\nあいう\n\nえ\nDEFINE $A:DEFINE $B\nお@\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::ClickWait);
  EXPECT_EQ(At(run), (Position{1, 3}));
  EXPECT_EQ(run.Engine().variables.Count(), 2);
  run.Click();
  run.Advance(100);  // the LF after "@" ends the row when the text goes on
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  EXPECT_EQ(At(run), (Position{0, 4}));
}

TEST(TextLoop, GlyphsPauseAndSkipModeOrShiftRemoveThePause) {
  // Ten glyphs at 5 ms each: the run that draws them takes 50 ms of the clock.
  GameRun run({{"0.txt", "*START\nあいうえおかきくけこ@\n%S20あい@\n%S0あいう@\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.Host().Now(), 150u);
  EXPECT_EQ(run.State(), ExecState::ClickWait);
  run.Click();
  run.Advance(50);  // next tick at 200
  EXPECT_EQ(run.Host().Now(), 240u);
  run.Click();
  run.Host().SetShift(true);
  run.Advance(60);  // tick at 300, no pause
  EXPECT_EQ(run.Host().Now(), 300u);
  EXPECT_EQ(At(run), (Position{3, 2}));
}

TEST(TextLoop, SingleByteCharactersPairUp) {
  // "123" plus the LF make two cells, so the row does not end there and the command line that
  // follows is drawn as text on the same row.
  GameRun run({{"0.txt", "*START\n123\nWAIT@\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::ClickWait);
  EXPECT_EQ(At(run), (Position{4, 0}));
}

TEST(TextLoop, PageWaitClearsThePageAndKeepsTheRow) {
  GameRun run({{"0.txt", "*START\nあ\nい\\\nう@\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::PageWait);
  EXPECT_EQ(At(run), (Position{1, 1}));
  run.Click();
  EXPECT_EQ(At(run), (Position{0, 0}));
  run.Advance(100);
  EXPECT_EQ(At(run), (Position{1, 0}));  // the LF after "\" was consumed
}

TEST(TextLoop, LineJoinAndColours) {
  GameRun run({{"0.txt", "*START\nあ/\nい[3]う[ 12 ]え[ab]@\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(At(run), (Position{4, 0}));
  EXPECT_EQ(run.Engine().text.textColour, 0x01000000u);
}

TEST(TextLoop, VariableValuesAsFullWidthCells) {
  GameRun run({{"0.txt", "*START\nDEFINE $A, $B\nMOV $A 5\nMOV $B -42\n$A,3 $B,2@\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(At(run), (Position{5, 0}));  // three cells, then two digits without the sign
}

TEST(TextLoop, TimedWaitsInText) {
  GameRun run({{"0.txt", "*START\nあ%D10い%W2@\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::DelayWait);
  EXPECT_EQ(run.Engine().script.delaySkippable, 1);
  run.App().OnCommand(kCmdSkip);
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::DelayWait);  // %W is not skippable
  EXPECT_EQ(run.Engine().script.delaySkippable, 0);
  run.Advance(200);
  EXPECT_NE(run.State(), ExecState::DelayWait);
}

TEST(TextLoop, PageHoldsAllButTheLastCell) {
  std::string row;
  for (int i = 0; i < 19; ++i) row += "あ";
  std::string page;
  for (int r = 0; r < 12; ++r) page += row + "/\n";
  GameRun full({{"0.txt", "*START\n" + page + row.substr(0, 18 * 3) + "\\\nCLICK\n"}});
  full.Advance(1000);
  EXPECT_EQ(full.State(), ExecState::PageWait);
  EXPECT_EQ(full.Output(), "");

  GameRun over({{"0.txt", "*START\n" + page + row + "@\nCLICK\n"}});
  over.Advance(1000);
  EXPECT_EQ(over.Output(), "[box] twd3 | 文字がはみ出してしまいました\n");
}

TEST(TextLoop, MarkupErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"あ/い\n", "表示文中の/のあとは必ず改行でなくては行けません"},
      {"あ[3", "色指定の[の閉じ括弧]がありません"},
      {"あ[20]\n", "色指定は０から１９までです"},
      {"あ[-1]\n", "色指定は０から１９までです"},
      {"あ%X\n",
       "特殊表示文字%のあとにはS（スピード）かD（ディレイ）かP（ピッチ）を指定してください"},
      {"あ!Mx\n", "特殊表示文字!W !Mの次は必ず\"で無くては行けません"},
      {"あ!Q\n", "特殊文字（音楽効果）!のあとはWかMかCかSでなければいけません"},
      {"あ", "不正なＥＯＦです"},
  };
  for (const Case& c : cases) {
    GameRun run({{"0.txt", std::string("*START\n") + c.text}});
    run.Advance(200);
    EXPECT_EQ(run.Output(), std::string("[box] twd3 | ") + c.message + "\n") << c.text;
  }
}

TEST(TextLoop, ClicksDuringTextAnswerOnlyTextWaits) {
  GameRun run({{"0.txt", "*START\nCLICK\n"}});
  run.Advance(100);
  // A click that arrives while a run is in progress is discarded unless the run ends in a
  // text wait: the run clears InputReady.
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  run.Engine().script.inputReady = false;
  run.App().OnLButtonUp(0, 0);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
}

}  // namespace
}  // namespace twd3
