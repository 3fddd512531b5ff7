#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "headless/event_script.h"
#include "headless/options.h"
#include "platform/window.h"
#include "window_options.h"

namespace twd3 {
namespace {

TEST(EventScript, ReadsEveryEventAndRefusesTheRest) {
  using K = Event::Kind;
  struct Case {
    std::string_view line;
    K kind;
    uint64_t ms = 0;
    int number = 0;
  };
  const Case good[] = {
      {"", K::kNone},
      {"  # a comment", K::kNone},
      {"; a comment", K::kNone},
      {"   ;choose 1", K::kNone},
      {"choose 2", K::kChoose, 0, 2},
      {"advance 250", K::kAdvance, 250},
      {"tick", K::kAdvance, 100},
      {"tick 3", K::kAdvance, 300},
      {"until ClickWait", K::kUntil, 60000},
      {"until PageWait 500", K::kUntil, 500},
      {"key SPACE", K::kKey, 0, kKeySpace},
      {"key PAGEDOWN", K::kKey, 0, kKeyPageDown},
      {"key F12", K::kKey, 0, kKeyF1 + 11},
      {"key q", K::kKey, 0, 'Q'},
      {"menu 40036", K::kMenu, 0, 40036},
      {"\tclick 1   2 ", K::kClick},
  };
  for (const Case& c : good) {
    std::optional<Event> e = ParseEvent(c.line);
    ASSERT_TRUE(e.has_value()) << c.line;
    EXPECT_EQ(e->kind, c.kind) << c.line;
    EXPECT_EQ(e->ms, c.ms) << c.line;
    EXPECT_EQ(e->number, c.number) << c.line;
  }
  for (std::string_view bad : {"advance",        "advance -1",
                               "advance 1x",     "tick -2",
                               "until Nowhere",  "key F13",
                               "key SHIFTY",     "click 1",
                               "shift sideways", "answer maybe",
                               "screenshot",     "jump 3",
                               "state now",      "tick 999999999999999999",
                               "choose",         "choose 0",
                               "choose 10",      "choose x",
                               "key RETURN",     "key BACK"}) {
    EXPECT_FALSE(ParseEvent(bad).has_value()) << bad;
  }
}

// The one list of key names: every name it holds is read, and --help writes them all.
TEST(EventScript, KeyNamesAreOneList) {
  const std::string help = KeyNamesText();
  for (const KeyName& key : KeyNames()) {
    EXPECT_EQ(ParseKeyName(key.name), key.code) << key.name;
    EXPECT_NE(help.find(std::string(key.name) + ","), std::string::npos) << key.name;
  }
  EXPECT_EQ(HeadlessHelp().find("RETURN"), std::string::npos);
}

// An event line is read up to its cap and no further, whatever stands in the file.
TEST(EventScript, LinesAreReadUpToTheirCap) {
  std::string text = "tick\r\n" + std::string(kMaxEventLineBytes + 1, 'x') + "\nadvance 5\n" +
                     std::string(kMaxEventLineBytes, 'y') + "\r\nlast";
  FILE* in = fmemopen(text.data(), text.size(), "r");
  ASSERT_NE(in, nullptr);
  std::string line;
  EXPECT_EQ(ReadEventLine(in, line), LineRead::kLine);
  EXPECT_EQ(line, "tick");
  EXPECT_EQ(ReadEventLine(in, line), LineRead::kTooLong);
  EXPECT_EQ(ReadEventLine(in, line), LineRead::kLine);
  EXPECT_EQ(line, "advance 5");
  EXPECT_EQ(ReadEventLine(in, line), LineRead::kLine);
  EXPECT_EQ(line, std::string(kMaxEventLineBytes, 'y'));
  EXPECT_EQ(ReadEventLine(in, line), LineRead::kLine);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(ReadEventLine(in, line), LineRead::kEnd);
  std::fclose(in);
}

TEST(CommandLines, HeadlessAndWindowOptions) {
  std::vector<std::string_view> args = {"--events", "-", "--seed", "7", "--limit", "500", "game"};
  std::optional<HeadlessOptions> h = ParseHeadlessOptions(args);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->eventsPath, "-");
  EXPECT_EQ(h->seed, 7u);
  EXPECT_EQ(h->limitMs, 500u);
  EXPECT_EQ(h->gameDir, "game");
  for (std::vector<std::string_view> bad : {std::vector<std::string_view>{"--seed"},
                                            {"--seed", "-1"},
                                            {"--seed", "4294967296"},
                                            {"--limit", "x"},
                                            {"a", "b"},
                                            {"--verbose"}}) {
    EXPECT_FALSE(ParseHeadlessOptions(bad).has_value()) << bad[0];
  }

  std::vector<std::string_view> warped = {"--warp", "*LATER", "game"};
  EXPECT_EQ(ParseHeadlessOptions(warped)->warp, "*LATER");
  EXPECT_FALSE(ParseHeadlessOptions(std::vector<std::string_view>{"--warp", ""}).has_value());

  std::vector<std::string_view> window = {"--scale", "3", "--warp", "1.txt:4", "--watch", "game"};
  std::optional<WindowOptions> w = ParseWindowOptions(window);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->settings.settings.scale, 3);
  EXPECT_EQ(w->warp, "1.txt:4");
  EXPECT_TRUE(w->watch);
  EXPECT_EQ(w->gameDir, "game");
  for (std::vector<std::string_view> bad : {std::vector<std::string_view>{"--scale", "9"},
                                            {"--scale", "0"},
                                            {"--scale"},
                                            {"-x"},
                                            {"a", "b"}}) {
    EXPECT_FALSE(ParseWindowOptions(bad).has_value()) << bad[0];
  }
}

TEST(CommandLines, PlayerEventsAndSettings) {
  using K = Event::Kind;
  struct Case {
    std::string_view line;
    K kind;
    int number = 0;
    bool on = false;
  };
  const Case good[] = {
      {"wheel up", K::kWheel, 1},
      {"wheel down", K::kWheel, -1},
      {"ctrl down", K::kCtrl, 0, true},
      {"ctrl up", K::kCtrl, 0, false},
  };
  for (const Case& c : good) {
    std::optional<Event> e = ParseEvent(c.line);
    ASSERT_TRUE(e.has_value()) << c.line;
    EXPECT_EQ(e->kind, c.kind) << c.line;
    EXPECT_EQ(e->number, c.number) << c.line;
    EXPECT_EQ(e->on, c.on) << c.line;
  }
  for (std::string_view bad : {"wheel", "wheel left", "wheel up 2", "ctrl", "ctrl sideways"}) {
    EXPECT_FALSE(ParseEvent(bad).has_value()) << bad;
  }

  std::vector<std::string_view> args = {"--smooth-text", "--auto", "--auto-speed", "3", "game"};
  std::optional<HeadlessOptions> h = ParseHeadlessOptions(args);
  ASSERT_TRUE(h.has_value());
  EXPECT_TRUE(h->settings.smoothText);
  EXPECT_TRUE(h->settings.autoMode);
  EXPECT_EQ(h->settings.autoSpeed, 3);
  EXPECT_EQ(ParseHeadlessOptions(std::vector<std::string_view>{})->settings, PlayerSettings{});
  for (std::vector<std::string_view> bad : {std::vector<std::string_view>{"--auto-speed", "0"},
                                            {"--auto-speed", "10"},
                                            {"--auto-speed"}}) {
    EXPECT_FALSE(ParseHeadlessOptions(bad).has_value()) << bad[0];
  }

  const std::vector<std::string_view> latin = {"--latin-text"};
  EXPECT_TRUE(ParseHeadlessOptions(latin)->settings.latinText);

  std::vector<std::string_view> window = {"--scale", "fit", "--smooth-text", "--latin-text"};
  std::optional<WindowOptions> w = ParseWindowOptions(window);
  ASSERT_TRUE(w.has_value());
  const SettingRow& scale = SettingOf(&PlayerSettings::scale);
  EXPECT_EQ(w->settings.settings.scale, 0);
  EXPECT_TRUE(w->settings.Gave(scale));
  EXPECT_TRUE(w->settings.settings.smoothText);
  EXPECT_TRUE(w->settings.settings.latinText);
  EXPECT_FALSE(ParseWindowOptions(std::vector<std::string_view>{})->settings.Gave(scale));
}

TEST(CommandLines, RollbackPadsArrowsAndReadingOptions) {
  using K = Event::Kind;
  struct Case {
    std::string_view line;
    K kind;
    int number = 0;
    bool press = true, release = true;
  };
  const Case good[] = {
      {"rollback", K::kRollback},
      {"key UP", K::kKey, kKeyUp},
      {"key DOWN", K::kKey, kKeyDown},
      {"key LEFT", K::kKey, kKeyLeft},
      {"key RIGHT", K::kKey, kKeyRight},
      {"key F5", K::kKey, kKeyF5},
      {"key F9", K::kKey, kKeyF9},
      {"pad a", K::kPad, static_cast<int>(PadButton::kA)},
      {"pad right", K::kPad, static_cast<int>(PadButton::kRight)},
      {"pad rb down", K::kPad, static_cast<int>(PadButton::kRB), true, false},
      {"pad rb up", K::kPad, static_cast<int>(PadButton::kRB), false, true},
  };
  for (const Case& c : good) {
    std::optional<Event> e = ParseEvent(c.line);
    ASSERT_TRUE(e.has_value()) << c.line;
    EXPECT_EQ(e->kind, c.kind) << c.line;
    EXPECT_EQ(e->number, c.number) << c.line;
    EXPECT_EQ(e->press, c.press) << c.line;
    EXPECT_EQ(e->release, c.release) << c.line;
  }
  for (const char* name :
       {"a", "b", "x", "y", "start", "back", "lb", "rb", "up", "down", "left", "right"}) {
    EXPECT_TRUE(ParsePadButton(name).has_value()) << name;
  }
  for (std::string_view bad :
       {"rollback 2", "pad", "pad z", "pad A", "pad a sideways", "pad a down up", "key UPP"}) {
    EXPECT_FALSE(ParseEvent(bad).has_value()) << bad;
  }

  std::vector<std::string_view> args = {"--text-speed", "9", "--skip-read-only"};
  std::optional<HeadlessOptions> h = ParseHeadlessOptions(args);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->settings.textSpeed, 9);
  EXPECT_TRUE(h->settings.skipReadOnly);
  for (std::vector<std::string_view> bad : {std::vector<std::string_view>{"--text-speed", "0"},
                                            {"--text-speed", "10"},
                                            {"--text-speed"}}) {
    EXPECT_FALSE(ParseHeadlessOptions(bad).has_value()) << bad[0];
  }
}

}  // namespace
}  // namespace twd3
