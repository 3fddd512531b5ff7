// The click-wait cursor: where it stands, its key colour, its blink and what its erasing leaves,
// and the CURSOR command.
#include <gtest/gtest.h>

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

// This differs from the scene, its dimmed form and the corner colours used below, so each checked
// pixel tells which of them is showing.
constexpr uint32_t kInk = 0x10C020;

// A picture in kInk whose top-left pixel has the colour `corner`.
Surface Picture(int width, int height, uint32_t corner) {
  // Only one pixel gets the corner colour, so a test can tell the picture's origin from its body.
  // The bytes are stored blue first: a corner of 0x123456 is written as 56, 34, 12.
  Surface s = Surface::Create(width, height);
  s.Fill(0x10, 0xC0, 0x20);
  uint8_t* p = s.At(0, 0);
  p[0] = static_cast<uint8_t>(corner);
  p[1] = static_cast<uint8_t>(corner >> 8);
  p[2] = static_cast<uint8_t>(corner >> 16);
  return s;
}

// One character moves the cursor to x = 12 + 32 = 44. The window ends at column 45 and row 16, in
// the middle of the cursor, so erasing has to restore dimmed pixels inside the window and bare
// ones outside it.
TEST(WaitCursor, BlinksInTheCellAfterTheTextAndErasesToTheDimmedScene) {
  // The text window ends inside the cursor's rectangle (44..47 x 16..18).
  GameRun run({{"0.txt", "*START\nWINDOW 0,0,45,16\nあ@\nCLICK\n"}});
  PaintScene(run);
  run.Engine().surfaces.cursorPictures[0] = Picture(4, 3, 0xFF00FF);
  const CursorState& c = run.Engine().cursor;
  run.Advance(100);
  ASSERT_EQ(run.State(), ExecState::ClickWait);
  EXPECT_EQ(c.cursorDrawn, 1);
  EXPECT_EQ(c.cursorBlinking, 1);
  EXPECT_EQ(Shown(run, 44, 16), kDimmed);  // the key colour lets the picture below show
  EXPECT_EQ(Shown(run, 45, 16), kInk);
  EXPECT_EQ(Shown(run, 47, 18), kInk);
  EXPECT_EQ(Shown(run, 48, 18), kScene);

  run.Advance(499);
  EXPECT_EQ(Shown(run, 45, 16), kInk);
  run.Advance(1);  // 500 ms after the wait began
  EXPECT_EQ(c.cursorDrawn, 0);
  EXPECT_EQ(Shown(run, 45, 16), kDimmed);  // inside the window, edges included
  EXPECT_EQ(Shown(run, 46, 16), kScene);
  EXPECT_EQ(Shown(run, 45, 17), kScene);
  run.Advance(500);
  EXPECT_EQ(c.cursorDrawn, 1);
  EXPECT_EQ(Shown(run, 45, 17), kInk);

  // The cursor is visible at this moment, so the click must erase it as well as stop the blinking.
  run.Click();
  EXPECT_EQ(run.State(), ExecState::Ready);
  EXPECT_EQ(c.cursorDrawn, 0);
  EXPECT_EQ(c.cursorBlinking, 0);
  EXPECT_EQ(Shown(run, 45, 17), kScene);
  // The run now waits at CLICK, which has no cursor; 2000 ms would be enough for four blink
  // changes.
  run.Advance(2000);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  EXPECT_EQ(Shown(run, 45, 17), kScene);
}

// The corner is transparent only if all three channels match the key: FF00FE differs by one in
// blue and is drawn. With a white key, FF00FF is an ordinary colour. The neighbouring pixel shows
// that the rest of the picture is drawn in each case.
TEST(WaitCursor, PixelsOfTheTransparencyColourAreNotDrawn) {
  const struct {
    uint8_t keyRed, keyGreen, keyBlue;
    uint32_t corner, shown;
  } kCases[] = {
      {255, 0, 255, 0xFF00FF, kDimmed},
      {255, 0, 255, 0xFF00FE, 0xFF00FE},  // one step off the key is drawn
      {255, 255, 255, 0xFFFFFF, kDimmed},
      {255, 255, 255, 0xFF00FF, 0xFF00FF},
  };
  for (const auto& k : kCases) {
    GameRun run({{"0.txt", "*START\n@\nCLICK\n"}});
    PaintScene(run);
    SceneSurfaces& s = run.Engine().surfaces;
    s.transparentRed = k.keyRed;
    s.transparentGreen = k.keyGreen;
    s.transparentBlue = k.keyBlue;
    s.cursorPictures[0] = Picture(2, 2, k.corner);
    run.Advance(100);
    EXPECT_EQ(Shown(run, 12, 16), k.shown) << std::hex << k.corner;
    EXPECT_EQ(Shown(run, 13, 16), kInk);
  }
}

// The 19 squares fill row 11 and the text wraps to row 12, the last of the page, so there is no
// overflow. The cursor then stands at y = 16 + 12 * 33 = 412. The two pictures have different
// sizes and corners, which shows that the page wait uses number 1 and the later click wait number
// 0.
TEST(WaitCursor, PageWaitAfterAFullRowShowsPictureOneAtTheNextRowAndItsClickClearsThePage) {
  std::string row;
  for (int i = 0; i < 19; ++i) row += "■";
  GameRun run({{"0.txt", "*START\nLOCATE 0,11\n" + row + "\\\nあ@\nCLICK\n"}});
  PaintScene(run);
  run.Engine().surfaces.cursorPictures[0] = Picture(3, 3, 0xFF0000);
  run.Engine().surfaces.cursorPictures[1] = Picture(2, 2, 0x0000FF);
  run.Advance(100);
  ASSERT_EQ(run.State(), ExecState::PageWait);
  EXPECT_EQ(run.Output(), "");
  EXPECT_EQ(Shown(run, 12, 412), 0x0000FFu);
  EXPECT_EQ(Shown(run, 13, 413), kInk);
  EXPECT_EQ(Shown(run, 14, 412), kDimmed);
  EXPECT_EQ(Shown(run, 28, 11 * 33 + 32), 0xFFFFFFu);  // the row's first square

  run.Click();
  EXPECT_EQ(Shown(run, 28, 11 * 33 + 32), kDimmed);
  EXPECT_EQ(Shown(run, 13, 413), kDimmed);
  run.Advance(100);  // the LF after "\" went with it: the text goes on in the first row
  EXPECT_EQ(run.Engine().text.textCol, 1);
  EXPECT_EQ(run.Engine().text.textRow, 0);
  EXPECT_EQ(Shown(run, 44, 16), 0xFF0000u);
}

// At 18,12 the cursor starts at (588,412) and its 100 by 100 pixels run past both edges. At -1,-1
// it starts at (-20,-17), so the picture's corner shows cursor pixel (20,17), which is ink and not
// the corner colour. The two extreme positions leave the scene untouched.
TEST(WaitCursor, IsClippedToThePicture) {
  const struct {
    const char* locate;
    int x, y;
    uint32_t shown;
  } kCases[] = {
      {"LOCATE 18,12", 639, 479, kInk},
      {"LOCATE 18,12", 588, 412, 0x123456},
      {"LOCATE 2147483647,2147483647", 0, 0, kDimmed},
      {"LOCATE -2147483648,-2147483648", 0, 0, kDimmed},
      {"LOCATE -1,-1", 0, 0, kInk},
  };
  for (const auto& k : kCases) {
    GameRun run({{"0.txt", std::string("*START\n") + k.locate + "\n@\nCLICK\n"}});
    PaintScene(run);
    run.Engine().surfaces.cursorPictures[0] = Picture(100, 100, 0x123456);
    run.Advance(600);  // drawn, then erased
    SCOPED_TRACE(k.locate);
    EXPECT_EQ(Shown(run, k.x, k.y), kDimmed);
    // This passes the 1000 ms mark, where the cursor is drawn again.
    run.Advance(500);
    EXPECT_EQ(Shown(run, k.x, k.y), k.shown);
    run.Click();
    EXPECT_EQ(run.Output(), "");
  }
}

// Numbers other than 0 and 1 are ignored without a message. The run is given none of the named
// bitmaps and must still report nothing; what is compared is the stored names, not the pictures.
TEST(CursorCommand, ReplacesOnlyPicturesZeroAndOne) {
  const struct {
    const char* lines;
    const char* first;
    const char* second;
  } kCases[] = {
      {"CURSOR 1, \"NEW.BMP\"\n", "cursor0.bmp", "NEW.BMP"},
      {"CURSOR 0,\"A.BMP\"\nCURSOR 1,\"SUB\\B.BMP\"\n", "A.BMP", "SUB\\B.BMP"},
      {"CURSOR 2,\"X.BMP\"\n", "cursor0.bmp", "cursor1.bmp"},
      {"CURSOR -1,\"X.BMP\"\n", "cursor0.bmp", "cursor1.bmp"},
      {"CURSOR 0,\"A.BMP\"\nEND\n", "cursor0.bmp", "cursor1.bmp"},  // the reset restores them
  };
  for (const auto& k : kCases) {
    GameRun run({{"0.txt", std::string("*START\n") + k.lines + "CLICK\n"}});
    run.Advance(100);
    SCOPED_TRACE(k.lines);
    EXPECT_EQ(run.Output(), "");
    EXPECT_EQ(run.Engine().cursor.cursorFiles[0], k.first);
    EXPECT_EQ(run.Engine().cursor.cursorFiles[1], k.second);
  }
}

}  // namespace
}  // namespace twd3
