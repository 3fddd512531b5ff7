#include "platform/common/recent_games.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace twd3 {
namespace {

namespace fs = std::filesystem;

RecentGame Game(const std::string& path, const std::string& caption = "", int64_t when = 1,
                bool disc = false) {
  return RecentGame{path, caption, disc, when};
}

bool Same(const RecentGames& a, const RecentGames& b) {
  if (a.lastFolder != b.lastFolder || a.games.size() != b.games.size()) return false;
  for (size_t i = 0; i < a.games.size(); ++i) {
    const RecentGame &x = a.games[i], &y = b.games[i];
    if (x.path != y.path || x.caption != y.caption || x.disc != y.disc ||
        x.lastPlayed != y.lastPlayed)
      return false;
  }
  return true;
}

TEST(RecentGames, FieldsWithTabsLineEndsAndBackslashesComeBackWhole) {
  RecentGames recent;
  recent.games = {Game("/games/a\tb\\c\nd", "夜の\t\\n窓", 1700000000, true),
                  Game("/games/plain", "", -5)};
  recent.lastFolder = "/home/p/ゲーム\\";
  EXPECT_TRUE(Same(ParseRecentGames(FormatRecentGames(recent)), recent));
}

TEST(RecentGames, DamagedLinesAreLostAloneAndTheListHoldsItsBounds) {
  const char* damaged[] = {
      "game\t12\tfolder\trelative/path\tx",  // not absolute
      "game\tlate\tfolder\t/g\tx",           // no number
      "game\t12\tbox\t/g\tx",                // no kind
      "game\t12\tfolder\t/g\\q\tx",          // unknown escape
      "game\t12\tfolder\t/g\tx\\",           // cut-off escape
      "game\t12\tfolder\t/g",                // a field short
      "game\t12\tfolder\t/g\tx\textra",      // a field over
      "\xff\xfe garbage",
      "",
  };
  for (const char* line : damaged) {
    std::string text = std::string(line) + "\ngame\t3\tdisc\t/ok.cue\tOK\r\n";
    RecentGames recent = ParseRecentGames(text);
    ASSERT_EQ(recent.games.size(), 1u) << line;
    EXPECT_EQ(recent.games[0].path, "/ok.cue");
    EXPECT_TRUE(recent.games[0].disc);
  }
  // A list made longer by hand keeps its first games, each path once.
  std::string text = "game\t1\tfolder\t/g0\ttwice\n";
  for (int i = 0; i < 30; ++i) text += "game\t1\tfolder\t/g" + std::to_string(i) + "\tx\n";
  RecentGames recent = ParseRecentGames(text);
  ASSERT_EQ(recent.games.size(), RecentGames::kMaxGames);
  EXPECT_EQ(recent.games[0].caption, "twice");
  EXPECT_EQ(recent.games.back().path, "/g19");
}

TEST(RecentGames, PlayingPutsTheGameFirstOnceAndTheOldestGo) {
  RecentGames recent;
  for (int i = 0; i < 25; ++i) recent.Played(Game("/g" + std::to_string(i)));
  recent.Played(Game("/g10", "again", 99));
  ASSERT_EQ(recent.games.size(), RecentGames::kMaxGames);
  EXPECT_EQ(recent.games[0].caption, "again");
  EXPECT_EQ(std::count_if(recent.games.begin(), recent.games.end(),
                          [](const RecentGame& g) { return g.path == "/g10"; }),
            1);
  EXPECT_EQ(recent.games.back().path, "/g5");
  recent.Remove("/g10");
  EXPECT_EQ(recent.games[0].path, "/g24");
}

TEST(RecentGames, AWriterKilledMidWriteLeavesTheOldListOrTheNewWhole) {
  const fs::path file = fs::path(::testing::TempDir()) / "data" / "twd3" / "recent-games";
  RecentGames a, b;
  for (int i = 0; i < 20; ++i) {
    a.Played(Game("/a/" + std::string(2000, 'a') + std::to_string(i), "A"));
    b.Played(Game("/b/" + std::string(3000, 'b') + std::to_string(i), "B"));
  }
  ASSERT_TRUE(SaveRecentGames(file, a));
  for (int round = 0; round < 5; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      for (int n = 0;; ++n) {
        SaveRecentGames(file, n % 2 ? a : b);
        if (n == 2) (void)!write(ready[1], "x", 1);
      }
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    RecentGames now = LoadRecentGames(file);
    EXPECT_TRUE(Same(now, a) || Same(now, b)) << "round " << round;
  }
  // A file that is no list gives an empty one.
  std::ofstream(file, std::ios::trunc) << std::string(100, '\0');
  EXPECT_TRUE(LoadRecentGames(file).games.empty());
  EXPECT_TRUE(LoadRecentGames(file.parent_path() / "missing").games.empty());
}

}  // namespace
}  // namespace twd3
