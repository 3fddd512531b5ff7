// The text-out options on both programs' command lines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "headless/options.h"
#include "window_options.h"

namespace twd3 {
namespace {

using Args = std::vector<std::string_view>;

TEST(TextOutOptions, BothProgramsTakeTheFileTheSocketAndTheClipboard) {
  std::optional<HeadlessOptions> h = ParseHeadlessOptions(
      Args{"--text-out", "route.jsonl", "--text-socket", "6677", "--copy-text", "game"});
  ASSERT_TRUE(h);
  EXPECT_EQ(h->settings.textOutPath, "route.jsonl");
  EXPECT_EQ(h->settings.textSocketPort, 6677);
  EXPECT_TRUE(h->settings.copyText);
  EXPECT_EQ(h->gameDir, "game");

  std::optional<WindowOptions> w = ParseWindowOptions(
      Args{"--text-out", "t.jsonl", "--text-socket", "1", "--copy-text", "--speak", "game"});
  ASSERT_TRUE(w);
  EXPECT_EQ(w->settings.settings.textOutPath, "t.jsonl");
  EXPECT_EQ(w->settings.settings.textSocketPort, 1);
  EXPECT_TRUE(w->settings.settings.copyText);
  EXPECT_TRUE(w->settings.settings.speak);
}

TEST(TextOutOptions, OffByDefault) {
  std::optional<HeadlessOptions> h = ParseHeadlessOptions(Args{"game"});
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->settings.textOutPath.empty());
  EXPECT_EQ(h->settings.textSocketPort, 0);
  EXPECT_FALSE(h->settings.copyText);
  EXPECT_FALSE(h->settings.speak);
  std::optional<WindowOptions> w = ParseWindowOptions(Args{"game"});
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->settings.given.empty());
  EXPECT_EQ(w->settings.settings, PlayerSettings{});
}

TEST(TextOutOptions, BadValuesAreBadUsage) {
  for (const Args& bad : {Args{"--text-out"}, Args{"--text-out", ""}, Args{"--text-socket"},
                          Args{"--text-socket", "0"}, Args{"--text-socket", "65536"},
                          Args{"--text-socket", "http"}, Args{"--text-socket", "-1"}}) {
    EXPECT_FALSE(ParseHeadlessOptions(bad)) << bad[0];
    EXPECT_FALSE(ParseWindowOptions(bad)) << bad[0];
  }
  // The runner has no speech.
  EXPECT_FALSE(ParseHeadlessOptions(Args{"--speak"}));
}

TEST(TextOutOptions, BadUsageNamesTheOptionAndItsValue) {
  struct Case {
    Args args;
    std::string why;
  } cases[] = {
      {{"--text-socket", "abc"}, "bad value for --text-socket: abc"},
      {{"game", "--text-out", ""}, "bad value for --text-out: "},
      {{"--text-socket"}, "--text-socket needs a value"},
      {{"--copy-text", "--frobnicate"}, "unknown option: --frobnicate"},
      {{"game", "other"}, "one game folder only: other"},
  };
  for (const Case& c : cases) {
    std::string headless, window;
    EXPECT_FALSE(ParseHeadlessOptions(c.args, &headless));
    EXPECT_FALSE(ParseWindowOptions(c.args, &window));
    EXPECT_EQ(headless, c.why);
    EXPECT_EQ(window, c.why);
  }
  std::string why;
  EXPECT_FALSE(ParseHeadlessOptions(Args{"--limit", "soon"}, &why));
  EXPECT_EQ(why, "bad value for --limit: soon");
  EXPECT_FALSE(ParseWindowOptions(Args{"--scale", "9"}, &why));
  EXPECT_EQ(why, "bad value for --scale: 9");
}

}  // namespace
}  // namespace twd3
