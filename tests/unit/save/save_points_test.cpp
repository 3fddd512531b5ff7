// Save points: when the record is taken and when it is refused, and SAVE writing it to a slot.
#include <gtest/gtest.h>

#include <string>

#include "engine/save_point.h"
#include "save/save_record.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

using test::GameRun;

// The read position the last save point recorded.
int32_t RecordedPos(GameRun& run) {
  RecordParse parsed = ParseSaveRecord(run.Engine().save.saveRecord, 1 << 20);
  EXPECT_TRUE(parsed.record) << run.Engine().save.saveRecord;
  return parsed.record ? parsed.record->readPos : -2;
}

// Ticks until the interpreter waits in `state` (at most ten ticks).
void RunUntil(GameRun& run, ExecState state) {
  for (int i = 0; i < 10 && run.State() != state; ++i) run.Advance(100);
  ASSERT_EQ(run.State(), state);
}

// The byte after the first `marker` in the scenario text.
int32_t After(const std::string& scenario, const std::string& marker) {
  return static_cast<int32_t>(scenario.find(marker) + marker.size());
}

TEST(SavePoints, TheResetRecordsTheStartByteForByte) {
  const std::string scenario = "*START\nSAVE 0\nSAVE 9\nSAVE -1\nCLICK\n";
  GameRun run({{"0.txt", scenario}});
  run.Engine().text.boldShift = 3;  // the reset keeps it, the next reset records it
  run.Advance(100);
  std::string expected =
      "\x82\x6c\x82\x72 \x96\xbe\x92\xa9\n\n"
      "0\n0\n0\n0\n639\n479\n12\n16\n19\n13\n32\n32\n0\n1\n16777235\n0\n0\n"
      "7\ncursor0.bmp\ncursor1.bmp\nnone\n0\n";
  for (int i = 0; i < 10; ++i) expected += "0\n0\n0\n0\nnone\n";
  expected += "0\n0\nnone\n0\n255\n0\n255\nnone\n700\n0\n1\n";
  expected += "5\n2\n2\n0\n0\n255\n255\n255\nnone\nnone\n0\n19\n12\n1\n0\n";
  expected += "0\n";
  EXPECT_EQ(run.Engine().save.saveRecord, expected);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 101);
  // The menu's slots and any other number alike, CR LF on disk.
  for (const char* file : {"0.sav", "9.sav", "-1.sav"}) {
    EXPECT_EQ(run.ReadRaw(file), ToCrLf(expected)) << file;
  }
}

TEST(SavePoints, TakenAtTheirMomentsAndRefusedWithTextOrATrap) {
  const std::string scenario =
      "*START\n"
      "\x82\xa0\n"  // あ: text on the page
      "PRINT 0\n"
      "\x82\xa2\\\n"  // い and a page wait
      "TEXT CLEAR\n"
      "TRAP *T\n"
      "PRINT 0\n"
      "TRAP OFF\n"
      "SET 3\n"
      "ON 3 *ONTARGET\n"
      "*ONTARGET\n"
      "SELECT 2,\"A\",*C1,\"B\",*C2\n"
      "*C1\n"
      "TEXT OFF\n"
      "CLICK\n"
      "*C2\n"
      "*T\n"
      "END\n";
  GameRun run({{"0.txt", scenario}});
  RunUntil(run, ExecState::PageWait);
  EXPECT_EQ(RecordedPos(run), After(scenario, "*START\n"));  // PRINT found text on the page

  run.Click();
  EXPECT_EQ(RecordedPos(run), After(scenario, "\\\n"));  // the page wait ends its line
  run.Advance(100);                                      // TEXT CLEAR, then the trapped PRINT
  EXPECT_EQ(RecordedPos(run), After(scenario, "TEXT CLEAR\n"));
  RunUntil(run, ExecState::ChoiceWait);
  EXPECT_EQ(RecordedPos(run), After(scenario, "*ONTARGET\n*ONTARGET\n"));

  run.Window().OnMouseMove(20, 20);
  run.Click();
  EXPECT_EQ(RecordedPos(run), After(scenario, "*C1\n"));
  RunUntil(run, ExecState::CommandClickWait);
  EXPECT_EQ(RecordedPos(run), After(scenario, "TEXT OFF\n"));
}

TEST(SavePoints, TextClearRecordsTheNextStatementAndATrapKeepsTheOlderRecord) {
  const std::string scenario = "*START\nTEXT CLEAR\nCLICK\nTRAP *T\nTEXT CLEAR\nCLICK\n*T\nEND\n";
  GameRun run({{"0.txt", scenario}});
  RunUntil(run, ExecState::CommandClickWait);
  EXPECT_EQ(RecordedPos(run), After(scenario, "TEXT CLEAR\n"));
  run.Click();
  run.Advance(100);
  RunUntil(run, ExecState::CommandClickWait);
  EXPECT_EQ(RecordedPos(run), After(scenario, "TEXT CLEAR\n"));
}

TEST(SavePoints, ANameThatCannotBeOneTokenKeepsTheLastRecordThatLoads) {
  const std::string scenario =
      "*START\nTEXT CLEAR\nPUTSP 0,\"MY SPRITE.BMP\"\nTEXT CLEAR\nCLICK\n"
      "DELSP 0\nTEXT CLEAR\nCLICK\n";
  GameRun run({{"0.txt", scenario}});
  RunUntil(run, ExecState::CommandClickWait);
  EXPECT_EQ(RecordedPos(run), After(scenario, "TEXT CLEAR\n"));
  run.Click();
  run.Advance(100);
  RunUntil(run, ExecState::CommandClickWait);
  EXPECT_EQ(RecordedPos(run), After(scenario, "DELSP 0\nTEXT CLEAR\n"));
}

TEST(SavePoints, ACaptionKeepsItsFirstLine) {
  GameRun run({{"0.txt", "*START\nCAPTION \"FIRST\nSECOND\"\nTEXT CLEAR\nCLICK\n"}});
  RunUntil(run, ExecState::CommandClickWait);
  RecordParse parsed = ParseSaveRecord(run.Engine().save.saveRecord, 1 << 20);
  ASSERT_TRUE(parsed.record);
  EXPECT_EQ(parsed.record->windowCaption, "FIRST");
  EXPECT_GT(parsed.record->readPos, 7);
}

TEST(SavePoints, SaveBeforeAnySavePointWritesNothing) {
  GameRun run({{"0.txt", "*START\nSAVE 0\nCLICK\n"}});
  run.Engine().save.saveRecord.clear();
  run.Advance(100);
  EXPECT_FALSE(std::filesystem::exists(run.Dir() / "0.sav"));
  EXPECT_EQ(run.Output(), "");
}

}  // namespace
}  // namespace twd3
