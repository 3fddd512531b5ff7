// The text window commands played in-process: what they store, what they leave on the screen and
// the errors they report. Needs the IPA fonts.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "painted_scene.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

using test::GameRun;
using test::kDimmed;
using test::kScene;
using test::PaintScene;
using test::Shown;

constexpr uint32_t kWhite = 0xFFFFFF;

// The two CLICKs stop the run after each half, before later commands overwrite the values. 65548
// is 0x1000C; its low 16 bits are 12, which gives 0x0100000C, and -1 gives 0x0100FFFF in the same
// way.
TEST(TextCommands, StoreTheirNumbers) {
  GameRun run({{"0.txt",
                "*START\nLOCATE 3, 4\nWINDOW 10,20 , 300,400\nBOLDON 2\nSHADECOLOR 65548\n"
                "SHADEPLACE -1,3\nDEFCOLOR 1,2,70000\nCLICK\nBOLDOFF\nSHADECOLOR -1\n"
                "DEFCOLOR 19,12,1\nCLICK\n"}});
  run.Advance(100);
  ASSERT_EQ(run.State(), ExecState::CommandClickWait);
  // This refers to the engine's own state, so the checks after the click read the new values.
  const TextState& t = run.Engine().text;
  EXPECT_EQ(t.textCol, 3);
  EXPECT_EQ(t.textRow, 4);
  EXPECT_EQ(t.textWindow.left, 10);
  EXPECT_EQ(t.textWindow.top, 20);
  EXPECT_EQ(t.textWindow.right, 300);
  EXPECT_EQ(t.textWindow.bottom, 400);
  EXPECT_EQ(t.boldOn, 1);
  EXPECT_EQ(t.boldShift, 2);
  EXPECT_EQ(t.shadeColour, 0x0100000Cu);  // only the low 16 bits name the entry
  EXPECT_EQ(t.shadeDX, -1);
  EXPECT_EQ(t.shadeDY, 3);
  EXPECT_EQ(t.highlightColourIndex, 1);
  EXPECT_EQ(t.normalColourIndex, 2);
  EXPECT_EQ(t.emptySlotColourIndex, 70000);  // stored as given
  EXPECT_EQ(run.Output(), "");
  run.Click();
  run.Advance(100);
  EXPECT_EQ(t.boldOn, 0);
  // BOLDOFF clears the switch but leaves the shift that BOLDON stored.
  EXPECT_EQ(t.boldShift, 2);
  EXPECT_EQ(t.shadeColour, 0x0100FFFFu);
  EXPECT_EQ(t.highlightColourIndex, 19);
  EXPECT_EQ(t.normalColourIndex, 12);
  EXPECT_EQ(t.emptySlotColourIndex, 1);
}

// The other word and the number tried here raise no message and leave the switch alone: MAYBE
// after ON keeps 1, and SHADE 1 on a fresh run keeps 0. A surplus parameter is different:
// ErrorsAreReported expects SHADE ON OFF to end in a box.
TEST(TextCommands, ShadeTakesOnlyOnOrOff) {
  const struct {
    const char* lines;
    int32_t shadeOn;
  } kCases[] = {
      {"SHADE ON\n", 1},
      {"SHADE ON\nSHADE OFF\n", 0},
      {"SHADE ON\nSHADE MAYBE\n", 1},
      {"SHADE 1\n", 0},
  };
  for (const auto& c : kCases) {
    GameRun run({{"0.txt", std::string("*START\n") + c.lines + "CLICK\n"}});
    run.Advance(100);
    EXPECT_EQ(run.Output(), "") << c.lines;
    EXPECT_EQ(run.Engine().text.shadeOn, c.shadeOn) << c.lines;
  }
}

// The four numbers are stored whether or not the face is found; only the name falls back to the
// one in use before. That is ＭＳ 明朝 on a fresh run, and ＭＳ ゴシック in the third case, where the first
// command had set it. An accepted name is kept in capitals, so IPAGothic reads back as IPAGOTHIC.
TEST(TextCommands, FontKeepsThePreviousFaceWhenTheNewOneIsMissing) {
  const std::string mincho = Utf8ToSjis("ＭＳ 明朝"), gothic = Utf8ToSjis("ＭＳ ゴシック");
  // fontconfig ignores blanks in family names, so only the length keeps this one out.
  const std::string padded = "IPAGOTHIC" + std::string(59, ' ');
  // The name has 9 letters and 59 blanks, 68 bytes. Cut to 67 it is accepted and stored with its
  // blanks; one byte more and the old face stays.
  const struct {
    std::string lines;
    std::string face;
  } kCases[] = {
      {"FONT 24,24,0,2,\"ＭＳ ゴシック\"\n", gothic},
      {"FONT 24,24,0,2,\"ＮＯ ＳＵＣＨ 書体\"\n", mincho},
      {"FONT 1,1,1,1,\"ＭＳ ゴシック\"\nFONT 24,24,0,2,\"\"\n", gothic},
      {"FONT 24,24,0,2,\"IPAGothic\"\n", "IPAGOTHIC"},
      {"FONT 24,24,0,2,\"" + padded.substr(0, 67) + "\"\n", padded.substr(0, 67)},
      {"FONT 24,24,0,2,\"" + padded + "\"\n", mincho},
  };
  for (const auto& c : kCases) {
    GameRun run({{"0.txt", "*START\n" + c.lines + "CLICK\n"}});
    run.Advance(100);
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(run.Output(), "");
    const TextState& t = run.Engine().text;
    EXPECT_EQ(t.fontFace, c.face);
    EXPECT_EQ(t.glyphWidth, 24);
    EXPECT_EQ(t.glyphHeight, 24);
    EXPECT_EQ(t.glyphGapX, 0);
    EXPECT_EQ(t.glyphGapY, 2);
  }
}

// Dimming halves each channel, so C86440 becomes 643220, and a second pass would give 321910.
// Comparing with the exact colour therefore catches a window dimmed twice as well as a glyph left
// behind. The variable exists because DEFINE ran in the same go as TEXT CLEAR.
TEST(TextCommands, TextClearDimsTheEmptyWindowAndTheRunGoesOn) {
  GameRun run({{"0.txt", "*START\nWINDOW 0,0,639,99\nあ\nTEXT CLEAR\nDEFINE $A\nCLICK\n"}});
  PaintScene(run);
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  EXPECT_EQ(run.Engine().variables.Count(), 1);
  const TextState& t = run.Engine().text;
  EXPECT_EQ(t.textCol, 0);
  EXPECT_EQ(t.textRow, 0);
  EXPECT_EQ(t.windowDimmed, 1);
  // Dimmed once, without the glyph, neither in the picture nor in the text layer.
  for (int x = 12; x < 44; ++x) {
    for (int y = 16; y < 49; ++y) {
      ASSERT_EQ(Shown(run, x, y), kDimmed) << x << "," << y;
      const uint8_t* layer = run.Engine().surfaces.textLayer.At(x, y);
      ASSERT_TRUE(layer[0] == 1 && layer[1] == 1 && layer[2] == 1);
    }
  }
  // The window's bottom edge, 99, is still dimmed, so row 100 is the first one outside.
  EXPECT_EQ(Shown(run, 0, 100), kScene);
}

// TEXT OFF stops the interpreter with the state Ready, so DEFINE has not run yet and the count is
// still 0; the next Advance reaches it. The row is 0 at that point although a line end was read
// just before.
TEST(TextCommands, TextOffShowsTheBareSceneAndEndsTheRun) {
  GameRun run({{"0.txt", "*START\nあ@\nTEXT OFF\nDEFINE $A\nCLICK\n"}});
  PaintScene(run);
  run.Advance(100);
  EXPECT_EQ(Shown(run, 100, 100), kDimmed);
  run.Click();
  run.Advance(100);  // the LF, then TEXT OFF
  EXPECT_EQ(run.State(), ExecState::Ready);
  EXPECT_EQ(run.Engine().variables.Count(), 0);
  EXPECT_EQ(run.Engine().text.windowDimmed, 0);
  EXPECT_EQ(run.Engine().text.textRow, 0);
  for (int y = 16; y < 49; y += 3) {
    for (int x = 12; x < 44; x += 3) ASSERT_EQ(Shown(run, x, y), kScene) << x << "," << y;
  }
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  EXPECT_EQ(run.Engine().variables.Count(), 1);
}

// WINDOW keeps what it is given; the dimming takes the part inside the picture, edges included.
TEST(TextWindow, DimmingCoversTheRectangleClippedToThePicture) {
  // The empty cases use 0,0,-1,-1 because no x is both at least 0 and at most -1. A rectangle with
  // its edges reversed dims nothing; it is not turned round. An inclusive edge of INT_MAX cannot
  // be made exclusive by adding one in an int, as that would overflow.
  const struct {
    int left, top, right, bottom;
    int dimLeft, dimTop, dimRight, dimBottom;  // inclusive; empty when right < left
  } kCases[] = {
      {10, 20, 30, 40, 10, 20, 30, 40},
      {5, 7, 5, 7, 5, 7, 5, 7},
      {0, 0, 639, 479, 0, 0, 639, 479},
      {-50, -60, 700, 500, 0, 0, 639, 479},
      {600, 400, 2000, 3000, 600, 400, 639, 479},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 639, 479},
      {700, 0, 800, 100, 0, 0, -1, -1},
      {0, 480, 639, INT_MAX, 0, 0, -1, -1},
      {30, 40, 10, 20, 0, 0, -1, -1},
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, 0, -1, -1},
  };
  for (const auto& c : kCases) {
    GameRun run({{"0.txt", "*START\nWINDOW " + std::to_string(c.left) + "," +
                               std::to_string(c.top) + "," + std::to_string(c.right) + "," +
                               std::to_string(c.bottom) + "\nTEXT CLEAR\nCLICK\n"}});
    PaintScene(run);
    run.Advance(100);
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    ASSERT_EQ(run.Output(), "");
    EXPECT_EQ(run.Engine().text.textWindow.left, c.left);
    EXPECT_EQ(run.Engine().text.textWindow.bottom, c.bottom);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool in = x >= c.dimLeft && x <= c.dimRight && y >= c.dimTop && y <= c.dimBottom;
        ASSERT_EQ(Shown(run, x, y), in ? kDimmed : kScene) << x << "," << y;
      }
    }
  }
}

// PAGE sets the origin and the grid size and moves the text position back to the first cell. It
// dims only if text had already dimmed the window, so the first run must keep its bare scene and
// windowDimmed at 0.
TEST(TextWindow, PageClearsThePageAndDimsAgainOnlyAWindowThatWasDimmed) {
  // Before any text: the scene stays bare.
  GameRun bare({{"0.txt", "*START\nPAGE 40,50,10,5\nCLICK\n"}});
  PaintScene(bare);
  bare.Advance(100);
  EXPECT_EQ(Shown(bare, 100, 100), kScene);
  EXPECT_EQ(bare.Engine().text.windowDimmed, 0);

  GameRun dimmed({{"0.txt", "*START\n■■\nPAGE 40,50,10,5\nCLICK\n"}});
  PaintScene(dimmed);
  dimmed.Advance(100);
  const TextState& t = dimmed.Engine().text;
  EXPECT_EQ(t.textOriginX, 40);
  EXPECT_EQ(t.textOriginY, 50);
  EXPECT_EQ(t.textCols, 10);
  EXPECT_EQ(t.textRows, 5);
  EXPECT_EQ(t.textCol, 0);
  EXPECT_EQ(t.textRow, 0);
  // The two squares had their middles at x = 12 + 16 = 28 and 12 + 32 + 16 = 60. Both points must
  // show the scene dimmed once, not white and not darker.
  EXPECT_EQ(Shown(dimmed, 28, 32), kDimmed);  // where the first glyph was
  EXPECT_EQ(Shown(dimmed, 60, 32), kDimmed);
}

// The page starts with columns 0 to 18 and rows 0 to 12. The error comes from moving on to a new
// row outside the page, not from drawing there: at 0,13 the square is drawn and the column becomes
// 1, while at 18,13 the text wraps to row 14 and overflows. A column far to the right wraps after
// one glyph, so 2147483647,0 ends at 0,1. The row stops at INT_MAX and does not wrap round to a
// negative number.
TEST(TextGrid, RowsPastThePageAreReachedOnlyByLocate) {
  const struct {
    std::string lines;
    bool overflows;
    int col, row;
  } kCases[] = {
      {"LOCATE 0,13\n■@\n", false, 1, 13},
      {"LOCATE 18,13\n■@\n", true, 0, 14},
      {"LOCATE 17,12\n■@\n", false, 18, 12},
      {"LOCATE 18,12\n■@\n", true, 0, 13},
      {"LOCATE 2147483647,0\n■@\n", false, 0, 1},
      {"LOCATE 0,2147483647\n■@\n", false, 1, INT_MAX},
      {"LOCATE 18,2147483647\n■@\n", true, 0, INT_MAX},
      {"LOCATE 0,2147483646\n■\n", true, 0, INT_MAX},
      {"LOCATE -2147483648,-2147483648\n■@\n", false, INT_MIN + 1, INT_MIN},
      {"PAGE 0,0,1,1\n@\n", false, 0, 0},
      {"PAGE 0,0,0,0\n■@\n", true, 0, 1},
  };
  for (const auto& c : kCases) {
    GameRun run({{"0.txt", "*START\n" + c.lines + "CLICK\n"}});
    run.Advance(100);
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(run.Output(), c.overflows ? "[box] twd3 | 文字がはみ出してしまいました\n" : "");
    EXPECT_EQ(run.Engine().text.textCol, c.col);
    EXPECT_EQ(run.Engine().text.textRow, c.row);
  }
  // The cell on row 13 is drawn where the grid puts it, below the page.
  GameRun run({{"0.txt", "*START\nLOCATE 0,13\n■@\nCLICK\n"}});
  run.Advance(100);
  // Rows are 33 pixels apart, so row 13 starts at 16 + 429 = 445 and its middle, 461, is still
  // inside the 480 rows of the picture.
  EXPECT_EQ(Shown(run, 28, 16 + 13 * 33 + 16), kWhite);
}

// Geometry at the ends of the int range is clipped away, never wrapped onto the picture.
TEST(TextGrid, FarCellsAndOffsetsDrawNothing) {
  // With a glyph width and a gap of 2147483647 each, cells are 4294967294 pixels apart and column
  // 5 lies 21474836470 pixels to the right. Such sums do not fit an int, and a wrapped result
  // could land on the picture.
  const char* kCases[] = {
      "PAGE 2147483647,2147483647,19,13\nSHADE ON\nBOLDON 2147483647\n■■@\n",
      "PAGE -2147483648,-2147483648,19,13\nFONT -2147483648,32,-2147483648,1,\"ＭＳ 明朝\"\n"
      "LOCATE -2147483648,0\n■@\n",
      "FONT 2147483647,2147483647,2147483647,2147483647,\"ＭＳ 明朝\"\nLOCATE 5,5\n■@\n",
      "SHADE ON\nSHADEPLACE 2147483647,2147483647\nBOLDON -2147483648\nWRITE 2147483647,0,\"■\"\n"
      "WRITE 0,2147483647,\"■\"\n@\n",
  };
  for (const char* lines : kCases) {
    GameRun run({{"0.txt", std::string("*START\n") + lines + "CLICK\n"}});
    run.Advance(100);
    SCOPED_TRACE(lines);
    EXPECT_EQ(run.Output(), "");
    EXPECT_EQ(run.State(), ExecState::ClickWait);
    // No scene is painted in this test, so the untouched picture is black and any drawn glyph or
    // shadow would stand out.
    for (int y = 0; y < 480; y += 2) {
      for (int x = 0; x < 640; x += 2) ASSERT_EQ(Shown(run, x, y), 0u) << x << "," << y;
    }
  }
}

// -2147483648 + 2147483647 is -1, so the shadow's cell starts at (-1,-1). The square's ink begins
// at x 4 of its cell, hence at 3 on the picture, and ends at 27. Clipping the glyph's position
// before adding the shadow offset would put the shadow somewhere else.
TEST(TextGrid, OffsetsAddUpExactly) {
  // The glyph lies far off the picture, its shadow one pixel above and left of the corner.
  GameRun run({{"0.txt",
                "*START\nSHADE ON\nSHADECOLOR 13\nSHADEPLACE 2147483647,2147483647\n"
                "WRITE -2147483648,-2147483648,\"■\"\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(Shown(run, 2, 3), 0u);
  EXPECT_EQ(Shown(run, 3, 3), 0xFF0000u);
  EXPECT_EQ(Shown(run, 27, 26), 0xFF0000u);
  EXPECT_EQ(Shown(run, 28, 27), 0u);
}

// The text position stays at 5,5, so WRITE does not take part in the flow of text. A bold strike
// of 3 would carry the white on to x 31; instead 29 and 30 show the red shadow and 31 is black.
TEST(Write, DrawsOneGlyphAtThePixelWithItsShadowButNoBoldStrike) {
  GameRun run({{"0.txt",
                "*START\nLOCATE 5,5\nBOLDON 3\nSHADE ON\nSHADECOLOR 13\nWRITE 0,0,\"■\"\n"
                "CLICK\n"}});
  run.Advance(100);
  const TextState& t = run.Engine().text;
  EXPECT_EQ(t.textCol, 5);
  EXPECT_EQ(t.textRow, 5);
  EXPECT_EQ(t.windowDimmed, 1);
  // The square's ink spans x 4..28 of its cell; its shadow two pixels further, and nothing more.
  EXPECT_EQ(Shown(run, 3, 15), 0u);
  EXPECT_EQ(Shown(run, 4, 15), kWhite);
  EXPECT_EQ(Shown(run, 28, 15), kWhite);
  EXPECT_EQ(Shown(run, 29, 15), 0xFF0000u);
  EXPECT_EQ(Shown(run, 30, 15), 0xFF0000u);
  EXPECT_EQ(Shown(run, 31, 15), 0u);
}

// The output is compared as a whole, so each mistake must give exactly one box, and the run must
// then be closed. LOCATE 18,12 with two characters fails because the first one fills the last cell
// and wraps to row 13. On the page with a single row, the line end after あ is already enough.
TEST(TextCommands, ErrorsAreReported) {
  const struct {
    const char* lines;
    const char* message;
  } kCases[] = {
      {"TEXT CLEARS\n", "命令TEXT:TEXT CLEAR又はTEXT OFFが正しい形式です"},
      {"TEXT 1\n", "命令TEXT:TEXT CLEAR又はTEXT OFFが正しい形式です"},
      {"TEXT CLEAR 1\n", "命令のパラメータが不正です"},
      {"WRITE 0,0,\"あい\"\n", "一文字表示命令WRITE x,y,\"字\"は、全角一文字にしか対応しません"},
      {"WRITE 0,0,\"A\"\n", "一文字表示命令WRITE x,y,\"字\"は、全角一文字にしか対応しません"},
      {"WRITE 0,0,\"\"\n", "一文字表示命令WRITE x,y,\"字\"は、全角一文字にしか対応しません"},
      {"WRITE 0,0,あ\n", "文字列を指定すべき場所に、文字列が来ませんでした"},
      {"LOCATE 18,12\nあい\n", "文字がはみ出してしまいました"},
      {"PAGE 0,0,19,1\nあ\n", "文字がはみ出してしまいました"},
      {"LOCATE 1\n", "数字を指定すべき場所に、数字が来ませんでした"},
      {"WINDOW 1,2,3,X\n", "数字を指定すべき場所に、数字が来ませんでした"},
      {"FONT 24,24,0,2,ＭＳ\n", "文字列を指定すべき場所に、文字列が来ませんでした"},
      {"SHADE ON OFF\n", "命令のパラメータが不正です"},
      {"BOLDOFF 3\n", "命令のパラメータが不正です"},
      {"SHADECOLOR $C\n", "定義されていない変数$Cを参照しようとしました"},
      {"CURSOR 0\n", "文字列を指定すべき場所に、文字列が来ませんでした"},
  };
  for (const auto& c : kCases) {
    GameRun run({{"0.txt", std::string("*START\n") + c.lines + "CLICK\n"}});
    run.Advance(200);
    EXPECT_EQ(run.Output(), std::string("[box] twd3 | ") + c.message + "\n") << c.lines;
    EXPECT_TRUE(run.Closed()) << c.lines;
  }
}

}  // namespace
}  // namespace twd3
