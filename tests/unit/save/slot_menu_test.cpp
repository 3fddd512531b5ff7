// The slot menu drawn into the picture: its rows, colours and hit area, when it refuses to open,
// saving and loading from it, and what closing it brings back.
#include "engine/slot_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "save/save_record.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

using test::GameRun;

uint32_t Shown(GameRun& run, int x, int y) {
  const uint8_t* p = run.Host().Client().Row(y) + x * 3;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// How many pixels of `colour` the window shows in [left, right) x [top, bottom).
int Count(GameRun& run, uint32_t colour, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) n += Shown(run, x, y) == colour;
  }
  return n;
}

void RunUntil(GameRun& run, ExecState state) {
  for (int i = 0; i < 20 && run.State() != state; ++i) run.Advance(100);
  ASSERT_EQ(run.State(), state);
}

void Menu(GameRun& run, int id) {
  run.Window().OnCommand(id);
  run.Host().Pump();
}
void Move(GameRun& run, int x, int y) {
  run.Window().OnMouseMove(x, y);
  run.Host().Pump();
}
void ClickAt(GameRun& run, int x, int y) {
  Move(run, x, y);
  run.Click();
}
void RightClick(GameRun& run) {
  run.Window().OnRButtonDown(0, 0);
  run.Window().OnRButtonUp(0, 0);
  run.Host().Pump();
}

constexpr uint32_t kWhite = 0xFFFFFF;     // palette 19, the highlight
constexpr uint32_t kDarkGrey = 0x808080;  // palette 12, a slot with a file
constexpr uint32_t kDarkRed = 0x800000;   // palette 1, an empty slot
constexpr uint32_t kTitle = 0xFFFFC8;

// A page of text over a blue scene, waiting for its page turn.
const char* kPageGame = "*START\nBG #4080C0\nPRINT 0\n\x82\xa0\x82\xa0\\\n\x82\xa2\nCLICK\n";

TEST(SlotMenu, RowsLightUpUnderTheMouseWithinTheHitArea) {
  GameRun run({{"0.txt", kPageGame}});
  RunUntil(run, ExecState::PageWait);
  Menu(run, kCmdLoad);
  ASSERT_EQ(run.State(), ExecState::SaveLoadMenu);
  const struct {
    int x, y, row;
  } kCases[] = {
      {300, 183, -1}, {300, 184, 0},  {300, 209, 0}, {300, 210, 1}, {300, 313, 4},
      {300, 314, -1}, {249, 200, -1}, {250, 200, 0}, {370, 300, 4}, {371, 300, -1},
  };
  for (const auto& c : kCases) {
    Move(run, c.x, c.y);
    EXPECT_EQ(run.Engine().choices.hoverIndex, c.row) << c.x << "," << c.y;
  }
}

TEST(SlotMenu, DrawsTheDarkenedSceneTheTitleAndRowsInTheirColours) {
  GameRun run({{"0.txt", kPageGame}}, false);
  run.WriteRaw("0.sav", "x");
  run.WriteRaw("2.sav", "x");
  run.Start();
  RunUntil(run, ExecState::PageWait);
  Menu(run, kCmdSave);
  Move(run, 300, 215);  // row 1
  // The scene halved, without the text window or the page's text.
  EXPECT_EQ(Shown(run, 20, 20), 0x204060u);
  EXPECT_EQ(Shown(run, 620, 460), 0x204060u);
  const uint32_t kRows[5] = {kDarkGrey, kWhite, kDarkGrey, kDarkRed, kDarkRed};
  for (int i = 0; i < 5; ++i) {
    const int top = 184 + 26 * i;
    EXPECT_GT(Count(run, kRows[i], 250, top, 390, top + 24), 50) << "row " << i;
    for (uint32_t other : {kWhite, kDarkGrey, kDarkRed}) {
      if (other != kRows[i]) {
        EXPECT_EQ(Count(run, other, 250, top, 390, top + 24), 0) << "row " << i;
      }
    }
    // Nothing outside the row's cells.
    EXPECT_EQ(Count(run, kRows[i], 0, top, 250, top + 24), 0) << "row " << i;
  }
  EXPECT_GT(Count(run, kTitle, 250, 160, 390, 184), 50);
  // The highlight leaves the row when the mouse leaves the area.
  Move(run, 371, 215);
  EXPECT_EQ(Count(run, kWhite, 250, 210, 390, 234), 0);
  EXPECT_GT(Count(run, kDarkRed, 250, 210, 390, 234), 50);
}

TEST(SlotMenu, ALongerSlotWordMovesTheRowsLeftButNotTheHitArea) {
  GameRun run({{"0.txt", kPageGame}, {"twd3.def", "<ABCDEFGHIJ>"}});
  RunUntil(run, ExecState::PageWait);
  Menu(run, kCmdLoad);
  // 14 bytes at 7 pixels each: the row starts at x = 222.
  EXPECT_GT(Count(run, kDarkRed, 222, 184, 250, 208), 0);
  EXPECT_EQ(Count(run, kDarkRed, 0, 184, 222, 208), 0);
  Move(run, 240, 190);
  EXPECT_EQ(run.Engine().choices.hoverIndex, -1);
}

TEST(SlotMenu, OpensOnlyWhenTheGameWaitsForTheReader) {
  const struct {
    const char* scenario;
    ExecState state;
    bool opens;
  } kCases[] = {
      {"*START\n\x82\xa0@\nCLICK\n", ExecState::ClickWait, true},
      {"*START\n\x82\xa0\\\nCLICK\n", ExecState::PageWait, true},
      {"*START\nSELECT 2,\"A\",*A,\"B\",*A\n*A\nCLICK\n", ExecState::ChoiceWait, true},
      {"*START\nGOTO *L\n*L\nCLICK\n", ExecState::Ready, true},
      {"*START\nCLICK\n", ExecState::CommandClickWait, false},
      {"*START\nWAIT 50\nCLICK\n", ExecState::DelayWait, false},
      {"*START\nWAITTIMER 50000\nCLICK\n", ExecState::TimerWait, false},
      {"*START\nTITLE\nCLICK\n", ExecState::TitleWait, false},
      {"*START\nTRAP *L\n\x82\xa0@\n*L\nCLICK\n", ExecState::ClickWait, false},
  };
  for (const auto& c : kCases) {
    for (int id : {kCmdLoad, kCmdSave}) {
      GameRun run({{"0.txt", c.scenario}});
      run.Advance(100);
      ASSERT_EQ(run.State(), c.state) << c.scenario;
      Menu(run, id);
      EXPECT_EQ(run.State(), c.opens ? ExecState::SaveLoadMenu : c.state) << c.scenario;
    }
  }
  // Nor while skipping.
  GameRun run({{"0.txt", kPageGame}});
  RunUntil(run, ExecState::PageWait);
  run.Engine().script.skipMode = true;
  Menu(run, kCmdLoad);
  EXPECT_EQ(run.State(), ExecState::PageWait);
}

TEST(SlotMenu, ClosingBringsBackThePageTheDimmingAndTheBlinkingCursor) {
  GameRun run({{"0.txt", kPageGame}});
  RunUntil(run, ExecState::PageWait);
  const std::vector<uint8_t> page = run.Host().Client().bgr;
  const std::vector<uint8_t> textLayer = run.Engine().surfaces.textLayer.pixels;
  Menu(run, kCmdLoad);
  run.Advance(2000);  // the interpreter and the cursor stand still
  EXPECT_EQ(run.State(), ExecState::SaveLoadMenu);
  RightClick(run);
  EXPECT_EQ(run.State(), ExecState::PageWait);
  EXPECT_EQ(run.Engine().text.windowDimmed, 1);
  EXPECT_EQ(run.Engine().cursor.cursorBlinking, 1);
  EXPECT_EQ(run.Host().Client().bgr, page);
  // The text layer still holds the page, so the text window can be drawn again with its text.
  EXPECT_EQ(run.Engine().surfaces.textLayer.pixels, textLayer);
  run.Click();
  RunUntil(run, ExecState::CommandClickWait);
  EXPECT_EQ(run.Engine().text.textRow, 1);  // the next page was written
}

TEST(SlotMenu, ClosingDuringAChoiceShowsNoStaleHighlight) {
  GameRun run({{"0.txt", "*START\nSELECT 2,\"A\",*A,\"B\",*A\n*A\nCLICK\n"}});
  RunUntil(run, ExecState::ChoiceWait);
  const std::vector<uint8_t> plain = run.Host().Client().bgr;
  Move(run, 20, 20);  // option 0 lights up
  ASSERT_EQ(run.Engine().choices.hoverIndex, 0);
  Menu(run, kCmdSave);
  RightClick(run);
  EXPECT_EQ(run.State(), ExecState::ChoiceWait);
  EXPECT_EQ(run.Engine().choices.hoverIndex, -1);
  EXPECT_EQ(run.Host().Client().bgr, plain);
}

TEST(SlotMenu, SavingWritesTheLastSavePointNotThePictureBehindTheMenu) {
  GameRun run({{"0.txt", "*START\nBG #4080C0\nPRINT 0\n\x82\xa0\\\n\x82\xa2@\nCLICK\n"}});
  RunUntil(run, ExecState::PageWait);
  Menu(run, kCmdSave);
  ClickAt(run, 300, 240);  // row 2
  EXPECT_EQ(run.State(), ExecState::PageWait);
  const std::string record = run.Engine().save.saveRecord;
  EXPECT_EQ(run.ReadRaw("2.sav"), ToCrLf(record));
  // Loading it on the next page starts that page again, from the record of the last save point.
  run.Click();
  RunUntil(run, ExecState::ClickWait);
  Menu(run, kCmdLoad);
  ClickAt(run, 300, 240);
  EXPECT_EQ(run.State(), ExecState::Ready);
  EXPECT_EQ(run.Engine().script.readPos, ParseSaveRecord(record, 1 << 20).record->readPos);
  RunUntil(run, ExecState::PageWait);
  EXPECT_EQ(run.Engine().text.textCol, 1);
}

TEST(SlotMenu, LoadingFromAChoiceAndTheSlotsThatLoadNothing) {
  GameRun run({{"0.txt",
                "*START\nTEXT CLEAR\nSAVE 0\nSAVE 3\n"
                "SELECT 2,\"A\",*A,\"B\",*A\n*A\nCLICK\n"}},
              false);
  run.WriteRaw("1.sav", "damaged\r\n");
  run.Start();
  RunUntil(run, ExecState::ChoiceWait);
  Menu(run, kCmdLoad);
  const int32_t readPos = run.Engine().script.readPos;
  ClickAt(run, 300, 300);  // row 4: no file, nothing happens
  EXPECT_EQ(run.State(), ExecState::SaveLoadMenu);
  ClickAt(run, 300, 215);  // row 1: damaged; the player is told and the menu stays
  EXPECT_EQ(run.State(), ExecState::SaveLoadMenu);
  EXPECT_EQ(run.Engine().script.readPos, readPos);
  EXPECT_NE(run.Output().find("[box] twd3 | 1.sav"), std::string::npos);
  std::filesystem::remove(run.Dir() / "3.sav");
  ClickAt(run, 300, 270);  // row 3 went away while the menu was open: it turns empty
  EXPECT_EQ(run.State(), ExecState::SaveLoadMenu);
  Move(run, 0, 0);
  EXPECT_GT(Count(run, kDarkRed, 250, 262, 390, 286), 0);
  EXPECT_EQ(Count(run, kDarkGrey, 250, 262, 390, 286), 0);

  ClickAt(run, 300, 190);  // row 0 loads: the game goes on from its save point
  EXPECT_EQ(run.State(), ExecState::Ready);
  EXPECT_EQ(run.Engine().choices.hoverIndex, -1);
  RunUntil(run, ExecState::ChoiceWait);
}

TEST(SlotMenu, TheTitlesSecondEntryOpensTheLoadMenuAlsoWithoutAFileMenu) {
  GameRun run({{"0.txt", "*START\nTITLE\nCLICK\n"}, {"twd3.def", "autosave"}});
  RunUntil(run, ExecState::TitleWait);
  EXPECT_FALSE(run.Window().MenuHas(kCmdLoad));
  EXPECT_FALSE(run.Window().MenuHas(kCmdSave));
  ClickAt(run, 50, 60);  // "続きから"
  ASSERT_EQ(run.State(), ExecState::SaveLoadMenu);
  EXPECT_EQ(run.Engine().save.slotMenuIsLoad, 1);
  // Closing goes on after TITLE as the first entry would.
  RightClick(run);
  EXPECT_EQ(run.State(), ExecState::Ready);
  RunUntil(run, ExecState::CommandClickWait);
}

}  // namespace
}  // namespace twd3
