// The player's own controls over saved games and reading: quick save and load, rollback, the text
// speed, skipping only what was read, and the keyboard's and gamepad's choices.
#include "engine/player_actions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/read_text_memory.h"
#include "save/save_record.h"
#include "save/slot_card.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

using test::GameRun;

// Three pages; $N counts the ones begun, flag 5 is set on the second.
const std::string kPages =
    "*START\n"
    "DEFINE $N\n"
    "あ\\\n"
    "INC $N\n"
    "SET 5\n"
    "い\\\n"
    "INC $N\n"
    "う@\n"
    "え\\\n"
    "END\n";

// The position of the first `marker` (UTF-8 text before it counts in Shift_JIS bytes).
int64_t PosOf(const std::string& scenario, const std::string& marker) {
  return static_cast<int64_t>(Utf8ToSjis(scenario.substr(0, scenario.find(marker))).size());
}

void RunUntil(GameRun& run, ExecState state) {
  for (int i = 0; i < 20 && run.State() != state; ++i) run.Advance(100);
  ASSERT_EQ(run.State(), state);
}

void Key(GameRun& run, int key) {
  run.App().OnKeyDown(key);
  run.Host().Pump();
}

int32_t N(GameRun& run) {
  const int i = run.Engine().variables.Find("N");
  return i < 0 ? -1 : run.Engine().variables.values[static_cast<size_t>(i)];
}

TEST(QuickSlot, F5SavesTheLastSavePointAndF9LoadsIt) {
  GameRun run({{"0.txt", kPages}});
  Key(run, kKeyF9);  // none yet: only a notice
  EXPECT_NE(run.Output().find("[notice] クイックセーブがありません"), std::string::npos);
  RunUntil(run, ExecState::PageWait);
  run.Click();
  RunUntil(run, ExecState::PageWait);
  run.Click();
  RunUntil(run, ExecState::ClickWait);  // う@, with $N = 2
  Key(run, kKeyF5);
  EXPECT_EQ(run.ReadRaw(kQuickSlotFile), ToCrLf(run.Engine().save.saveRecord));
  EXPECT_NE(run.Output().find("[notice] クイックセーブしました"), std::string::npos);

  run.Click();
  RunUntil(run, ExecState::PageWait);  // え
  run.Engine().variables.values[0] = 40;
  Key(run, kKeyF9);
  RunUntil(run, ExecState::ClickWait);
  EXPECT_EQ(N(run), 2);
  EXPECT_EQ(run.Engine().reading.waitPos, PosOf(kPages, "@"));
  // The menu's slots are untouched.
  EXPECT_EQ(run.ReadRaw("0.sav"), "");
}

TEST(Rollback, StepsBackAPageAtATimeButKeepsTheGlobalFlags) {
  GameRun run({{"0.txt", kPages}});
  RunUntil(run, ExecState::PageWait);
  run.Click();
  RunUntil(run, ExecState::PageWait);
  run.Click();
  RunUntil(run, ExecState::ClickWait);
  ASSERT_EQ(N(run), 2);
  ASSERT_EQ(run.Engine().globalFlags.flags[5], 1);

  run.App().OnCommand(kCmdRollback);  // to the second page, as it began
  RunUntil(run, ExecState::PageWait);
  EXPECT_EQ(run.Engine().reading.waitPos, PosOf(kPages, "い") + 2);
  EXPECT_EQ(N(run), 1);
  EXPECT_EQ(run.Engine().globalFlags.flags[5], 1);

  Key(run, 'R');  // to the first
  RunUntil(run, ExecState::PageWait);
  EXPECT_EQ(run.Engine().reading.waitPos, PosOf(kPages, "あ") + 2);
  EXPECT_EQ(N(run), 0);

  // Nothing before the start: a notice, and the game stays.
  EXPECT_FALSE(Rollback(run.Engine()));
  EXPECT_NE(run.Output().find("[notice] これより前には戻れません"), std::string::npos);
  EXPECT_EQ(run.State(), ExecState::PageWait);

  // Reading on takes the same stops again.
  run.Click();
  RunUntil(run, ExecState::PageWait);
  run.App().OnMouseWheel(1);  // the backlog
  ASSERT_TRUE(run.Engine().backlog.open);
  for (int i = 0; i < 20 && run.Engine().backlog.open; ++i) run.App().OnMouseWheel(1);
  EXPECT_FALSE(run.Engine().backlog.open);  // up past its start
  RunUntil(run, ExecState::PageWait);
  EXPECT_EQ(run.Engine().reading.waitPos, PosOf(kPages, "あ") + 2);
}

TEST(Rollback, KeepsAHundredStops) {
  std::string scenario = "*START\n*LOOP\nあ\\\nGOTO *LOOP\n";
  GameRun run({{"0.txt", scenario}});
  for (int i = 0; i < 150; ++i) {
    RunUntil(run, ExecState::PageWait);
    run.Click();
  }
  EXPECT_EQ(run.Engine().save.history.size(), SaveState::kRollbackDepth);
}

TEST(TextSpeed, ScalesEveryGlyphPauseInProportionAndSlowSpeedsReadSlowly) {
  const std::string scenario = "*START\n%S100あいう%S20えお\\\n";
  // The default pause of 5 ms.
  const std::string quick = "*START\nあいうえお\\\n";
  struct Case {
    const std::string& text;
    int speed;
    uint32_t ms;  // the pauses of the five glyphs
  };
  for (const Case& c : {Case{scenario, 5, 340}, Case{scenario, 1, 900 + 2 * 80},
                        Case{scenario, 9, 9}, Case{quick, 5, 25}, Case{quick, 1, 5 * 80},
                        Case{quick, 2, 5 * 50}, Case{quick, 4, 5 * 15}, Case{quick, 6, 15}}) {
    GameRun run({{"0.txt", c.text}}, false);
    run.Host().Settings().textSpeed = c.speed;
    ASSERT_TRUE(run.Start());
    const uint32_t start = run.Engine().clock.NowMs();
    uint32_t reached = 0;
    for (int i = 0; i < 40 && run.State() != ExecState::PageWait; ++i) {
      run.Advance(100);
      reached = run.Engine().reading.waitStartMs;
    }
    ASSERT_EQ(run.State(), ExecState::PageWait) << c.speed;
    // The run starts on a tick; the pauses come on top of it.
    const uint32_t paused = reached - start;
    EXPECT_GE(paused, c.ms) << c.speed;
    EXPECT_LT(paused, c.ms + 101) << c.speed;
  }
}

TEST(SkipReadOnly, CtrlAndSkipStopAtTextNotReadBefore) {
  const std::string scenario = "*START\nあ@\nい\\\nう@\nえ\\\nEND\n";
  {
    GameRun first({{"0.txt", scenario}});
    RunUntil(first, ExecState::ClickWait);
    first.Click();  // あ read
    RunUntil(first, ExecState::PageWait);
    first.Click();  // い read
    RunUntil(first, ExecState::ClickWait);
    first.Advance(kReadTextWriteMs);
    std::string memory = first.ReadRaw(kReadTextFile);
    EXPECT_NE(memory.find("\n" + std::to_string(PosOf(scenario, "@")) + "\n"), std::string::npos);

    // A second game in the same folder reads the memory and skips only what it holds.
    GameRun second({}, false);
    second.WriteRaw("0.txt", Utf8ToSjis(scenario));
    second.WriteRaw(kReadTextFile, memory);
    second.Host().Settings().skipReadOnly = true;
    ASSERT_TRUE(second.Start());
    second.Host().SetCtrl(true);
    second.Advance(2000);
    EXPECT_EQ(second.State(), ExecState::ClickWait);
    EXPECT_EQ(second.Engine().reading.waitPos, PosOf(scenario, "う") + 2);
    second.Host().SetCtrl(false);

    // Skip mode ends there too; without the setting it passes.
    second.App().OnCommand(kCmdSkip);
    second.Advance(500);
    EXPECT_FALSE(second.Engine().script.skipMode);
    EXPECT_EQ(second.Engine().reading.waitPos, PosOf(scenario, "う") + 2);
    second.Host().Settings().skipReadOnly = false;
    second.Host().SetCtrl(true);
    second.Advance(100);
    EXPECT_NE(second.Engine().reading.waitPos, PosOf(scenario, "う") + 2);
  }
  // Another scenario's memory is not this one's.
  GameRun other({{"0.txt", "*START\nか@\nEND\n"}}, false);
  other.WriteRaw(kReadTextFile, "twd3 read text 1\n0000000000000000\n8\n");
  other.Host().Settings().skipReadOnly = true;
  ASSERT_TRUE(other.Start());
  RunUntil(other, ExecState::ClickWait);
  EXPECT_FALSE(TextWaitRead(other.Engine()));
}

// The memory goes to the file a few seconds after the first wait it does not hold yet, with all
// passed meanwhile, and at once when the game closes; what another run wrote stays in it.
TEST(SkipReadOnly, TheMemoryIsWrittenAFewSecondsAfterAWaitAndWhenTheGameCloses) {
  const std::string scenario = "*START\nあ@\nい@\nう@\nえ@\nお@\nEND\n";
  auto holds = [&](GameRun& run, const std::string& marker) {
    const std::string line = "\n" + std::to_string(PosOf(scenario, marker) + 2) + "\n";
    return run.ReadRaw(kReadTextFile).find(line) != std::string::npos;
  };
  for (const bool closed : {true, false}) {
    GameRun run({{"0.txt", scenario}});
    RunUntil(run, ExecState::ClickWait);
    run.Click();  // あ
    RunUntil(run, ExecState::ClickWait);
    const uint32_t first = run.Engine().clock.NowMs();
    run.Advance(1000);
    run.Click();  // い
    RunUntil(run, ExecState::ClickWait);
    while (run.Engine().clock.NowMs() - first < kReadTextWriteMs - 100) {
      EXPECT_EQ(run.ReadRaw(kReadTextFile), "");
      run.Advance(100);
    }
    run.Advance(200);
    EXPECT_TRUE(holds(run, "あ"));
    EXPECT_TRUE(holds(run, "い"));

    // Another run of the game reads え meanwhile.
    run.WriteRaw(kReadTextFile,
                 run.ReadRaw(kReadTextFile) + std::to_string(PosOf(scenario, "え") + 2) + "\n");
    run.Click();  // う
    RunUntil(run, ExecState::ClickWait);
    EXPECT_FALSE(holds(run, "う"));
    if (closed) {
      run.App().OnClose();  // no answer queued: yes
      ASSERT_TRUE(run.Closed());
    } else {
      run.App().ExitInstance();  // the host's loop ended with the window open
    }
    EXPECT_TRUE(holds(run, "う"));
    EXPECT_TRUE(holds(run, "え"));
    EXPECT_TRUE(holds(run, "あ"));
  }
}

TEST(ChoiceKeys, ArrowsAndThePadMoveTheHighlightAndEnterChooses) {
  const std::string scenario =
      "*START\nSELECT 3,\"A\",*A,\"B\",*B,\"C\",*C\n*A\nEND\n*B\nEND\n*C\nか@\nEND\n";
  GameRun run({{"0.txt", scenario}});
  RunUntil(run, ExecState::ChoiceWait);
  Key(run, kKeyEnter);  // nothing highlighted: nothing chosen
  EXPECT_EQ(run.State(), ExecState::ChoiceWait);
  Key(run, kKeyUp);  // from none, the last
  EXPECT_EQ(run.Engine().choices.hoverIndex, 2);
  Key(run, kKeyDown);  // round the end
  EXPECT_EQ(run.Engine().choices.hoverIndex, 0);
  run.App().OnPadButton(PadButton::kDown, true);
  run.App().OnPadButton(PadButton::kDown, false);
  run.App().OnPadButton(PadButton::kDown, true);
  EXPECT_EQ(run.Engine().choices.hoverIndex, 2);
  run.App().OnPadButton(PadButton::kA, true);
  run.Host().Pump();
  RunUntil(run, ExecState::ClickWait);
  EXPECT_EQ(run.Engine().reading.waitPos, PosOf(scenario, "か") + 2);
}

TEST(ChoiceKeys, TheSlotMenuWalksItsRows) {
  GameRun run({{"0.txt", kPages}});
  RunUntil(run, ExecState::PageWait);
  run.App().OnCommand(kCmdSave);
  ASSERT_EQ(run.State(), ExecState::SaveLoadMenu);
  Key(run, kKeyDown);
  Key(run, kKeyDown);
  EXPECT_EQ(run.Engine().choices.hoverIndex, 1);
  Key(run, kKeyEnter);
  EXPECT_EQ(run.ReadRaw("1.sav"), ToCrLf(run.Engine().save.saveRecord));
  EXPECT_EQ(run.State(), ExecState::PageWait);
}

TEST(PadButtons, BHidesTheTextBackOpensTheBacklogRbFastForwards) {
  GameRun run({{"0.txt", "*START\nあ\\\nい@\nう@\nお\\\nSELECT 2,\"A\",*A,\"B\",*A\n*A\nEND\n"}});
  RunUntil(run, ExecState::PageWait);
  run.App().OnPadButton(PadButton::kB, true);
  EXPECT_EQ(run.State(), ExecState::TextHidden);
  run.App().OnPadButton(PadButton::kB, false);
  EXPECT_EQ(run.State(), ExecState::PageWait);
  run.Click();
  RunUntil(run, ExecState::ClickWait);
  run.App().OnPadButton(PadButton::kBack, true);
  EXPECT_TRUE(run.Engine().backlog.open);
  run.App().OnPadButton(PadButton::kBack, true);
  EXPECT_FALSE(run.Engine().backlog.open);
  run.App().OnPadButton(PadButton::kRB, true);
  run.Advance(1000);
  EXPECT_EQ(run.State(), ExecState::ChoiceWait);
  run.App().OnPadButton(PadButton::kRB, false);
  EXPECT_FALSE(run.Engine().windowState.padFastForward);
  run.App().OnPadButton(PadButton::kStart, true);
  EXPECT_NE(run.Output().find("[menu] bar"), std::string::npos);
}

// Off, a slot is its file alone; on, a card beside it holds the time and the save point's
// picture, and the menu shows both.
TEST(RichSlots, ASlotKeepsItsTimeAndPictureAndTheMenuShowsThem) {
  const std::string scenario = "*START\nBG #FF0000\nPRINT 0\nあ\\\nEND\n";
  for (bool rich : {false, true}) {
    SCOPED_TRACE(rich);
    GameRun run({{"0.txt", scenario}}, false);
    run.Host().Settings().richSlots = rich;
    ASSERT_TRUE(run.Start());
    RunUntil(run, ExecState::PageWait);
    run.Advance(120000);  // two minutes on the virtual clock
    run.App().OnCommand(kCmdSave);
    Key(run, kKeyDown);
    Key(run, kKeyEnter);
    ASSERT_NE(run.ReadRaw("0.sav"), "");
    const std::string bytes = run.ReadRaw("0.sav.card");
    if (!rich) {
      EXPECT_EQ(bytes, "");
      continue;
    }
    std::optional<SlotCard> card =
        ParseSlotCard(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->savedAt, "2000/01/01 00:02");
    ASSERT_EQ(card->picture.width, SlotCard::kWidth);
    EXPECT_EQ(card->picture.At(80, 60)[2], 255);  // red, as the scene was at the save point

    run.App().OnCommand(kCmdLoad);
    const Surface& screen = run.Engine().surfaces.screenSurface;
    const uint8_t before = screen.At(320, 390)[2];
    Key(run, kKeyDown);  // slot 0: its picture under the rows
    EXPECT_EQ(screen.At(320, 390)[2], 255);
    Key(run, kKeyDown);  // slot 1 has none: the background comes back
    EXPECT_EQ(screen.At(320, 390)[2], before);
  }
}

TEST(RichSlots, DamagedCardsAreRefused) {
  SlotCard card{"2000/01/01 00:00", Picture::Create(SlotCard::kWidth, SlotCard::kHeight), 0xab};
  const std::string good = FormatSlotCard(card);
  auto parse = [](const std::string& text) {
    return ParseSlotCard(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  };
  ASSERT_TRUE(parse(good).has_value());
  EXPECT_EQ(parse(good)->slotHash, 0xabu);
  // The first version, which names no slot, still reads.
  card.slotHash.reset();
  const std::string first = FormatSlotCard(card);
  ASSERT_TRUE(first.starts_with("twd3 slot card 1\n2000/01/01 00:00\n160 120\n"));
  ASSERT_TRUE(parse(first).has_value());
  EXPECT_FALSE(parse(first)->slotHash.has_value());
  EXPECT_TRUE(parse("twd3 slot card 1\n2000/01/01 00:00\n").has_value());  // no picture
  EXPECT_TRUE(parse("twd3 slot card 2\n00000000000000ab\n2000/01/01 00:00\n").has_value());
  for (const std::string& bad :
       {good.substr(0, good.size() - 1), good + "x", first + "x",
        std::string("twd3 slot card 2\n\n"),
        std::string("twd3 slot card 2\n00000000000000AB\n2000/01/01 00:00\n"),
        std::string("twd3 slot card 2\nab\n2000/01/01 00:00\n"),
        std::string("twd3 slot card 2\n2000/01/01 00:00\n"), std::string("")}) {
    EXPECT_FALSE(parse(bad).has_value()) << bad.size();
  }
}

// A run killed between the slot's rename and its card's leaves the new slot beside the card of
// the one before: the menu shows no time and no picture for it rather than the old ones. A card
// of the first version, which names no slot, is shown when it is no older than its slot.
TEST(RichSlots, ACardThatIsNotItsSlotsIsNotShown) {
  const std::string scenario = "*START\nBG #FF0000\nPRINT 0\nあ\\\nEND\n";
  GameRun run({{"0.txt", scenario}}, false);
  run.Host().Settings().richSlots = true;
  ASSERT_TRUE(run.Start());
  RunUntil(run, ExecState::PageWait);
  run.App().OnCommand(kCmdSave);
  Key(run, kKeyDown);
  Key(run, kKeyEnter);
  const std::string slot = run.ReadRaw("0.sav"), card = run.ReadRaw("0.sav.card");
  ASSERT_NE(card, "");
  auto shown = [&] {
    run.App().OnCommand(kCmdLoad);
    const bool has = !run.Engine().save.cards[0].savedAt.empty();
    EXPECT_EQ(has, !run.Engine().save.cards[0].picture.Empty());
    run.Window().OnRButtonDown(0, 0);  // closed again
    run.Window().OnRButtonUp(0, 0);
    EXPECT_EQ(run.State(), ExecState::PageWait);
    return has;
  };
  EXPECT_TRUE(shown());
  run.WriteRaw("0.sav", slot + "\r\n");  // another save, its card not in place yet
  EXPECT_FALSE(shown());
  run.WriteRaw("0.sav", slot);
  EXPECT_TRUE(shown());

  std::optional<SlotCard> parsed =
      ParseSlotCard(std::span(reinterpret_cast<const uint8_t*>(card.data()), card.size()));
  ASSERT_TRUE(parsed.has_value());
  parsed->slotHash.reset();
  run.WriteRaw("0.sav.card", FormatSlotCard(*parsed));
  const auto now = std::filesystem::last_write_time(run.Dir() / "0.sav");
  struct Case {
    std::chrono::seconds card;  // its time beside the slot's
    bool shown;
  } cases[] = {{std::chrono::seconds(0), true},
               {std::chrono::seconds(5), true},
               {std::chrono::seconds(-5), false}};
  for (const Case& c : cases) {
    std::filesystem::last_write_time(run.Dir() / "0.sav.card", now + c.card);
    EXPECT_EQ(shown(), c.shown) << c.card.count();
  }
}

}  // namespace
}  // namespace twd3
