// Every script error reaches the player once, with its exact text, and closes the game.
#include <gtest/gtest.h>

#include <filesystem>

#include "script/scenario_loader.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

struct ErrorCase {
  const char* scenario;
  const char* message;
};

class ScriptErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, ReportsTheMessageAndCloses) {
  const ErrorCase& c = GetParam();
  test::GameRun run({{"0.txt", c.scenario}});
  run.Advance(20000);
  EXPECT_EQ(run.Output(), std::string("[box] twd3 | ") + c.message + "\n");
  EXPECT_TRUE(run.Closed());
  EXPECT_TRUE(run.App().EndedByScriptError());
}

const ErrorCase kErrors[] = {
    {"*START\n", "不正なＥＯＦです"},
    {"*START\n; comment without end", "不正なＥＯＦです"},
    {"*START\nWAIT 1", "不正なＥＯＦです"},
    {"*START\nFOO 1\n", "定義されていない命令：FOOが使われました"},
    {"*START\nWAIT10\n", "定義されていない命令：WAIT10が使われました"},
    {"*START\nGOTO*A\n", "定義されていない命令：GOTO*Aが使われました"},
    {"*START\nWAIT 10,\n", "命令のパラメータが不正です"},
    {"*START\nGOTO *NOWHERE\n", "ラベル*NOWHEREが見つかりません。"},
    {"*START\nGOTO NOWHERE\n", "ラベル名の先頭には必ず*を付けてください"},
    {"*START\nRETURN\n", "RETURNがGOSUBよりも先に呼ばれました"},
    {"*START\n*A\nGOSUB *A\n", "GOSUBのネストが深すぎます。"},
    {"*START\nIF 3>=3 THEN *A\n*A\nEND\n", "数字を指定すべき場所に、数字が来ませんでした"},
    {"*START\nIF 3 => 3 THEN *A\n", "命令IF:演算子が間違っています。"},
    {"*START\nIF 3 >= 3 GOTO *A\n", "命令IF:形式はIF 数値 比較演算子 数値 THEN ラベル名"},
    {"*START\nSET 100\n", "グローバルフラグは０－９９です"},
    {"*START\nRESET -2\n", "グローバルフラグは０－９９です"},
    {"*START\nON 100 *A\n", "グローバルフラグは０－９９です"},
    {"*START\nDEFINE A\n", "命令DEFINE:変数名は必ず$で始めてください"},
    {"*START\nDEFINE $A, B\n", "命令DEFINE:変数名は必ず$で始めてください"},
    {"*START\nDEFINE $A\nDEFINE $A\n", "変数$Aが二重宣言されました"},
    {"*START\nDEFINE $A\nDEFINE $B, $A\n", "変数$Aが二重宣言されました"},
    {"*START\nMOV A 1\n", "命令MOVの第一パラメータは変数にしてください"},
    {"*START\nADD A 1\n", "命令ADDの第一パラメータは変数にしてください"},
    {"*START\nSUB A 1\n", "命令SUBの第一パラメータは変数にしてください"},
    {"*START\nMUL A 1\n", "命令MULの第一パラメータは変数にしてください"},
    {"*START\nDIV A 1\n", "命令DIVの第一パラメータは変数にしてください"},
    {"*START\nMOD A 1\n", "命令MODの第一パラメータは変数にしてください"},
    {"*START\nRND A 1 2\n", "命令RNDの第一パラメータは変数にしてください"},
    {"*START\nINC A\n", "命令INCのパラメータは変数にしてください"},
    {"*START\nDEC A\n", "命令DECのパラメータは変数にしてください"},
    {"*START\nMOV $X 1\n", "命令MOV:定義されていない変数$Xに代入しようとしました"},
    {"*START\nADD $X 1\n", "命令ADD:定義されていない変数$Xに代入しようとしました"},
    {"*START\nSUB $X 1\n", "命令SUB:定義されていない変数$Xに代入しようとしました"},
    {"*START\nMUL $X 1\n", "命令MUL:定義されていない変数$Xに代入しようとしました"},
    {"*START\nDIV $X 1\n", "命令DIV:定義されていない変数$Xに代入しようとしました"},
    {"*START\nMOD $X 1\n", "命令MOD:定義されていない変数$Xに代入しようとしました"},
    {"*START\nRND $X 1 2\n", "命令RND:定義されていない変数$Xに代入しようとしました"},
    {"*START\nINC $X\n", "命令INC:定義されていない変数$Xに代入しようとしました"},
    {"*START\nDEC $X\n", "命令DEC:定義されていない変数$Xに代入しようとしました"},
    {"*START\nWAIT $X\n", "定義されていない変数$Xを参照しようとしました"},
    {"*NOSTART\nEND\n", "ラベル*STARTが見つかりません。"},
    {"*START\nCAPTION NOQUOTE\n", "文字列を指定すべき場所に、文字列が来ませんでした"},
    {"*START\nTEXTS\n", "定義されていない命令：TEXTSが使われました"},
};

INSTANTIATE_TEST_SUITE_P(Messages, ScriptErrors, testing::ValuesIn(kErrors));

TEST(ScriptErrorsMore, MissingScenarioClosesAtStart) {
  test::GameRun run({});
  EXPECT_EQ(run.Output(), "[box] twd3 | シナリオファイルがありません\n");
  EXPECT_TRUE(run.Closed());
}

TEST(ScriptErrorsMore, OversizedScenarioIsRefusedBeforeItIsRead) {
  test::GameRun run({}, false);
  // Sparse: the size is all the loader may look at.
  run.WriteRaw("0.txt", "");
  std::filesystem::resize_file(run.Dir() / "0.txt", (uint64_t{256} << 20) + 1);
  run.Start();
  EXPECT_EQ(run.Output(), "[box] twd3 | シナリオファイルが大きすぎます（256MBまで）\n");
  EXPECT_EQ(run.Warnings(),
            "twd3: the scenario files hold 268435457 bytes together; the limit is 268435456 (256 "
            "MB)\ntwd3: error: シナリオファイルが大きすぎます（256MBまで）\n");
  EXPECT_TRUE(run.Closed());
  EXPECT_TRUE(run.App().EndedByScriptError());
}

// An error in a game of several files is told at its own file, line and column with the source
// line and its caret, and the notes point into the other files, a scrambled one (2.scp) included.
TEST(ScriptErrorsMore, AnErrorIsToldWhereItStandsAcrossTheFiles) {
  const struct {
    const char* name;
    const char* files[3];  // 0.txt, 1.txt and 2.txt, the last stored scrambled as 2.scp
    const char* box;
    const char* standardError;
  } cases[] = {
      {"picture",
       {"*START\nGOTO *SCENE\n", ";scene one\n*SCENE\nBG \"Dawn.bmp\"\nPRINT 0\nEND\n",
        "*UNUSED\nRETURN\n"},
       "背景画像は640x480固定です",
       "1.txt:3:4: error: no picture \"Dawn.bmp\" in the game folder\n"
       "   3 | BG \"Dawn.bmp\"\n"
       "     |    ^\n"
       "1.txt:3:4: note: the message box reads \"背景画像は640x480固定です\"\n"},
      {"label",
       {"*START\ngoto *next\n", "*NEXT\ngosub *subb\nEND\n", "*SUB\nRETURN\n"},
       "ラベル*SUBBが見つかりません。",
       "1.txt:2:7: error: ラベル*SUBBが見つかりません。\n"
       "   2 | gosub *subb\n"
       "     |       ^\n"
       "2.scp:1:1: note: did you mean '*SUB'?\n"},
      {"page",
       {"*START\nPAGE 12,16,19,3\nGOTO *TALK\n", "*TALK\n「一行目」\n",
        "「二行目」\n「三行目」\\\nEND\n"},
       "文字がはみ出してしまいました",
       "2.scp:1:6: error: 文字がはみ出してしまいました\n"
       "   1 | 「二行目」\n"
       "     |           ^\n"
       "1.txt:2:1: note: this page began here\n"
       "2.scp:1:6: note: a page holds 3 rows of 19 cells; end a page with \\ (a page wait) or TEXT "
       "CLEAR\n"},
      {"scrambled",
       {"*START\nGOTO *B\n", "*A\nEND\n", "*B\nWAIT 1\n  Move $X 1\n"},
       "定義されていない命令：MOVEが使われました",
       "2.scp:3:3: error: 定義されていない命令：MOVEが使われました\n"
       "   3 |   Move $X 1\n"
       "     |   ^\n"
       "2.scp:3:3: note: did you mean 'MOV'?\n"},
  };
  for (const auto& c : cases) {
    test::GameRun run({{"0.txt", c.files[0]}, {"1.txt", c.files[1]}}, false);
    std::string scrambled = Utf8ToSjis(c.files[2]);
    for (char& b : scrambled) b = static_cast<char>(b ^ kScrambleKey);
    run.WriteRaw("2.scp", scrambled);
    run.Start();
    run.Advance(3000);
    EXPECT_EQ(run.Output(), std::string("[box] twd3 | ") + c.box + "\n") << c.name;
    EXPECT_EQ(run.Warnings(), c.standardError) << c.name;
    EXPECT_TRUE(run.App().EndedByScriptError()) << c.name;
  }
}

TEST(ScriptErrorsMore, OnlyTheFirstErrorIsShownAndNothingRunsAfterIt) {
  test::GameRun run({{"0.txt", "*START\nSET 200\nSET 5\nEND\n"}});
  run.Advance(1000);
  EXPECT_EQ(run.Output(), "[box] twd3 | グローバルフラグは０－９９です\n");
  EXPECT_EQ(run.ReadRaw("global.sav"), "");
}

TEST(ScriptErrorsMore, AnUnreadableParameterStopsTheCommandBeforeItsEffects) {
  const struct {
    const char* scenario;
    const char* message;
  } cases[] = {
      {"*START\nSET $X\n", "定義されていない変数$Xを参照しようとしました"},
      {"*START\nRESET $X\n", "定義されていない変数$Xを参照しようとしました"},
      {"*START\nCAPTION NOQUOTE\n", "文字列を指定すべき場所に、文字列が来ませんでした"},
  };
  for (const auto& c : cases) {
    test::GameRun run({{"0.txt", c.scenario}, {"twd3.def", "\"Before\""}});
    run.Advance(1000);
    EXPECT_EQ(run.Output(), std::string("[box] twd3 | ") + c.message + "\n") << c.scenario;
    // Flag 0 and an empty caption are what a value read past the error would have set.
    EXPECT_EQ(run.ReadRaw("global.sav"), "") << c.scenario;
    EXPECT_EQ(run.Host().Caption(), "Before") << c.scenario;
  }
}

TEST(ScriptErrorsMore, OverlongVariableNameIsRejected) {
  test::GameRun run({{"0.txt", "*START\nDEFINE $" + std::string(300, 'A') + "\nEND\n"}});
  run.Advance(1000);
  EXPECT_EQ(run.Output(), "[box] twd3 | 変数名が長すぎます\n");
}

}  // namespace
}  // namespace twd3
