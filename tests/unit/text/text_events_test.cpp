// The text events the engine sends while a host listens: what a text holds and when it is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_run.h"

namespace twd3 {
namespace {

using test::GameRun;

// Every event as one line, in the order sent.
struct Recorder : TextSink {
  std::vector<std::string> events;
  void Text(const std::string& t, const std::string& file, int line) override {
    events.push_back("text " + file + ":" + std::to_string(line) + " " + t);
  }
  void Choice(const std::vector<std::string>& options) override {
    std::string s = "choice";
    for (const auto& o : options) s += " " + o;
    events.push_back(s);
  }
  void Chosen(int index) override { events.push_back("chosen " + std::to_string(index)); }
  void Box(const std::string& t) override { events.push_back("box " + t); }
  void Answered(bool yes) override { events.push_back(yes ? "answer yes" : "answer no"); }
  void Caption(const std::string& t) override { events.push_back("caption " + t); }
  void Menu(const std::vector<std::string>& rows) override {
    events.push_back("menu " + std::to_string(rows.size()));
    menuRows = rows;
  }
  void Advanced() override { events.push_back("advanced"); }
  void Highlighted(const std::string& item) override { events.push_back("highlighted " + item); }
  void Repeat() override { events.push_back("repeat"); }
  void PageTurned() override { events.push_back("page"); }
  bool Speaking() override { return speaking; }
  std::vector<std::string> menuRows;
  bool speaking = false;
};

void RunUntil(GameRun& run, ExecState state) {
  for (int i = 0; i < 200 && run.State() != state && !run.Closed(); ++i) run.Advance(100);
}

TEST(TextEventsTest, TextHoldsWhatWasDrawnSinceTheLastStop) {
  struct Case {
    const char* scenario;
    ExecState until;
    std::vector<std::string> events;
  } cases[] = {
      // A variable as drawn, line ends kept inside, none before or after, no markup.
      {"*START\nDEFINE $N\nMOV $N 12\n\n第$N 話[9]%S0\n　扉を!S開けた\n@\nCLICK\n",
       ExecState::ClickWait,
       {"text 0.txt:5 第１２話\n　扉を開けた"}},
      // A short WAIT is a pause inside the text; one of a second is a stop.
      {"*START\nあ\nWAIT 9\nい\nWAIT 10\nCLICK\n",
       ExecState::CommandClickWait,
       {"text 0.txt:2 あ\nい"}},
      {"*START\nう\nRESETTIMER\nWAITTIMER 999\nえ\nWAITTIMER 1000\nCLICK\n",
       ExecState::CommandClickWait,
       {"text 0.txt:2 う\nえ"}},
      // Nothing drawn, nothing sent; half-width pairs are text too.
      {"*START\n@\n", ExecState::ClickWait, {}},
      {"*START\nあAB C\\\n", ExecState::PageWait, {"text 0.txt:2 あAB C"}},
      // The text before a choice comes first, then the options.
      {"*START\n行くか\nSELECT 2,\"行く\",*A,\"帰る\",*A\n*A\nCLICK\n",
       ExecState::ChoiceWait,
       {"text 0.txt:2 行くか", "choice 行く 帰る"}},
  };
  for (const Case& c : cases) {
    GameRun run({{"0.txt", c.scenario}}, false);
    Recorder recorder;
    run.Host().SetTextSink(&recorder);
    ASSERT_TRUE(run.Start());
    RunUntil(run, c.until);
    EXPECT_EQ(recorder.events, c.events) << c.scenario;
  }
}

// The place a transcript names beside the line: comments and blank lines added above it do not
// move it, nor do lines added above its label; above the first label it counts from the file's top.
TEST(TextEventsTest, TheStablePlaceStaysWhenCommentsAreAdded) {
  struct AtRecorder : Recorder {
    void TextAt(const std::string&, const std::string& file, int line, const std::string& at,
                const std::string&) override {
      events.push_back(file + ":" + std::to_string(line) + " " + at);
    }
  };
  const struct {
    const char* scenario;
    const char* next;  // 1.txt, which the reading runs on into
    std::vector<std::string> events;
  } cases[] = {
      {"*START\nGOTO *SEA\n*SEA\nTEXT CLEAR\n海だ@\n", "", {"0.txt:5 *SEA+2"}},
      {"; the way\n*START\n\nGOTO *SEA\n*SEA\n; a comment\n\nTEXT CLEAR\n  ; more\n海だ@\n",
       "",
       {"0.txt:10 *SEA+2"}},
      {"*START\n", "はじめ@\n", {"1.txt:1 1.txt+1"}},
      {"*START\n", "; a comment\n\nはじめ@\n", {"1.txt:3 1.txt+1"}},
  };
  for (const auto& c : cases) {
    GameRun run({{"0.txt", c.scenario}, {"1.txt", c.next}}, false);
    AtRecorder recorder;
    run.Host().SetTextSink(&recorder);
    ASSERT_TRUE(run.Start());
    RunUntil(run, ExecState::ClickWait);
    EXPECT_EQ(recorder.events, c.events) << c.scenario;
  }
}

TEST(TextEventsTest, TheFileAndLineOfTheFirstGlyphAcrossFiles) {
  GameRun run({{"0.txt", "*START\nGOTO *NEXT\n"}, {"1.txt", "; one\n*NEXT\nここ\nから@\n"}}, false);
  Recorder recorder;
  run.Host().SetTextSink(&recorder);
  ASSERT_TRUE(run.Start());
  RunUntil(run, ExecState::ClickWait);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"text 1.txt:3 ここ\nから"});
  // The click that ends the wait stops what is being read.
  run.Click();
  EXPECT_EQ(recorder.events.back(), "advanced");
}

TEST(TextEventsTest, ChoicesTakenBoxesCaptionsAndTheSlotMenu) {
  GameRun run({{"0.txt",
                "*START\nCAPTION \"館\"\nSELECT 2,\"行く\",*A,\"帰る\",*B\n*A\nCLICK\n*B\n"
                "DEBUG\n終わり@\n"}},
              false);
  Recorder recorder;
  run.Host().SetTextSink(&recorder);
  ASSERT_TRUE(run.Start());
  RunUntil(run, ExecState::ChoiceWait);
  // The second option's row.
  const TextState& t = run.Engine().text;
  run.App().OnMouseMove(t.textOriginX + 4, t.textOriginY + t.glyphHeight + t.glyphGapY + 4);
  run.Click();
  RunUntil(run, ExecState::ClickWait);
  run.Host().PostCommand(kCmdLoad);
  run.Host().Pump();
  ASSERT_EQ(recorder.events.size(), 7u);
  EXPECT_EQ(recorder.events[0], "caption 館");
  EXPECT_EQ(recorder.events[1], "choice 行く 帰る");
  EXPECT_EQ(recorder.events[2], "highlighted 帰る");
  EXPECT_EQ(recorder.events[3], "chosen 1");
  EXPECT_EQ(recorder.events[4].rfind("box ", 0), 0u) << recorder.events[4];
  EXPECT_EQ(recorder.events[5], "text 0.txt:8 終わり");
  EXPECT_EQ(recorder.events[6], "menu 6");
}

TEST(TextEventsTest, TheHighlightMovedByKeysOrThePointerNamesItsItem) {
  GameRun run({{"0.txt", "*START\nSELECT 2,\"行く\",*A,\"帰る\",*A\n*A\n終わり@\n"}}, false);
  Recorder recorder;
  run.Host().SetTextSink(&recorder);
  ASSERT_TRUE(run.Start());
  RunUntil(run, ExecState::ChoiceWait);
  recorder.events.clear();
  run.App().OnKeyDown(kKeyDown);
  run.App().OnKeyDown(kKeyDown);
  const TextState& t = run.Engine().text;
  const int rowH = t.glyphHeight + t.glyphGapY;
  // The pointer over the row already highlighted says nothing new; over the other, its name.
  run.App().OnMouseMove(t.textOriginX + 4, t.textOriginY + rowH + 4);
  run.App().OnMouseMove(t.textOriginX + 6, t.textOriginY + rowH + 6);
  run.App().OnMouseMove(t.textOriginX + 4, t.textOriginY + 4);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"highlighted 行く", "highlighted 帰る", "highlighted 行く"}));
  run.Click();
  RunUntil(run, ExecState::ClickWait);
  run.Host().PostCommand(kCmdLoad);
  run.Host().Pump();
  ASSERT_EQ(recorder.menuRows.size(), 6u);
  recorder.events.clear();
  run.App().OnKeyDown(kKeyDown);
  run.App().OnKeyDown(kKeyUp);
  run.App().OnKeyDown(kKeyUp);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"highlighted " + recorder.menuRows[1],
                                                       "highlighted " + recorder.menuRows[5],
                                                       "highlighted " + recorder.menuRows[4]}));
}

TEST(TextEventsTest, ShiftVAsksForThePageAgainVSwitchesSpeechAndAPageTurnIsTold) {
  GameRun run({{"0.txt", "*START\nあ\\\nい@\n"}}, false);
  Recorder recorder;
  run.Host().SetTextSink(&recorder);
  ASSERT_TRUE(run.Start());
  RunUntil(run, ExecState::PageWait);
  run.Host().SetShift(true);
  run.App().OnKeyDown('V');
  run.Host().SetShift(false);
  EXPECT_EQ(recorder.events.back(), "repeat");
  EXPECT_FALSE(run.Host().Settings().speak);
  run.App().OnKeyDown('V');
  EXPECT_TRUE(run.Host().Settings().speak);
  EXPECT_EQ(recorder.events.back(), "repeat");
  run.Click();
  RunUntil(run, ExecState::ClickWait);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"text 0.txt:2 あ", "repeat", "advanced", "page",
                                      "text 0.txt:3 い"}));
}

TEST(TextEventsTest, AutoModeWaitsWhileThePageIsReadAloud) {
  GameRun run({{"0.txt", "*START\nああ@\nいい@\n"}}, false);
  Recorder recorder;
  run.Host().SetTextSink(&recorder);
  run.Host().Settings().autoMode = true;
  run.Host().Settings().autoSpeed = 9;
  ASSERT_TRUE(run.Start());
  RunUntil(run, ExecState::ClickWait);
  recorder.speaking = true;
  run.Advance(10000);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"text 0.txt:2 ああ"});
  // Read to its end: auto mode goes on at the next tick.
  recorder.speaking = false;
  run.Advance(200);
  ASSERT_GE(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[1], "advanced");
  RunUntil(run, ExecState::ClickWait);
  EXPECT_EQ(recorder.events.back(), "text 0.txt:3 いい");
}

TEST(TextEventsTest, ABoxComesAfterTheTextBeforeItAndAQuestionAfterItsAnswer) {
  GameRun run({{"0.txt", "*START\n前の文\nDEBUG\n後の文@\n"}}, false);
  Recorder recorder;
  run.Host().SetTextSink(&recorder);
  ASSERT_TRUE(run.Start());
  RunUntil(run, ExecState::ClickWait);
  ASSERT_EQ(recorder.events.size(), 3u);
  EXPECT_EQ(recorder.events[0], "text 0.txt:2 前の文");
  EXPECT_EQ(recorder.events[1].rfind("box ", 0), 0u) << recorder.events[1];
  EXPECT_EQ(recorder.events[2], "text 0.txt:4 後の文");
  // The window closed: the question, then the answer the player gave.
  run.Host().QueueAnswer(false);
  run.Host().PostClose();
  run.Host().Pump();
  ASSERT_EQ(recorder.events.size(), 5u);
  EXPECT_EQ(recorder.events[3], "box 終了しますか");
  EXPECT_EQ(recorder.events[4], "answer no");
}

TEST(TextEventsTest, NothingIsGatheredWhileNoOneListens) {
  GameRun run({{"0.txt", "*START\nあいうえお\nCLICK\n"}});
  RunUntil(run, ExecState::CommandClickWait);
  EXPECT_TRUE(run.Engine().textEvents.pending.empty());
  EXPECT_EQ(run.Engine().textEvents.firstPos, -1);
}

}  // namespace
}  // namespace twd3
