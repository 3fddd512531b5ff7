// A warp into any route of a real game (tests/scenarios/three_routes: DEFINEs, WINDOW, PAGE and
// FONT at *START, a title menu, routes that each DEFINE their own variable, a flag-unlocked
// epilogue) plays it to its end without a script error, with the start's set-up in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless/runner.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class WarpRoutes : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "twd3-warp-XXXXXX").string();
    base_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(base_); }

  // Plays a fresh copy of the game with --warp `place` and the events; the exit status, with
  // standard output in out_ and standard error in err_.
  int Play(const std::string& place, const std::string& events) {
    const fs::path game = base_ / "game";
    fs::remove_all(game);
    fs::copy(fs::path(TWD3_SOURCE_DIR) / "tests/scenarios/three_routes/game", game,
             fs::copy_options::recursive);
    std::ofstream(base_ / "events") << events;
    std::vector<std::string> args = {
        "twd3-headless", "--warp", place, "--events", (base_ / "events").string(), game.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const fs::path cwd = fs::current_path();
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1), savedErr = dup(2);
    const int out = open((base_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((base_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    const int status = RunHeadless(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    fs::current_path(cwd);
    out_ = Slurp(base_ / "out");
    err_ = Slurp(base_ / "err");
    return status;
  }

  fs::path base_;
  std::string out_, err_;
};

TEST_F(WarpRoutes, EveryLabelPlaysToTheEndWithoutAScriptError) {
  const std::string title = "read-to choice\nchoose 1\n";
  const std::string menu = "read-to choice\nchoose 3\n";
  // Every route's end sets flag 0.
  const std::string end = "read-to end\nexpect flag 0 1\n";
  const struct {
    const char* place;
    std::string events;
  } cases[] = {
      // A place the start reads before its first wait: the game plays as without a warp.
      {"*START", title + menu + end},
      {"0.txt:3", title + menu + end},
      {"*MENU", menu + end},
      {"*FIRST_TIME", menu + end},
      {"*FOREST", end},
      {"*SEA", end},
      {"*mountain", end},
      {"0.txt:25", end},
      {"*DONE", end},
      {"*EPILOGUE", "read-to end\nexpect flag 0 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    EXPECT_EQ(Play(c.place, c.events), 0) << err_;
    EXPECT_EQ(err_.find("error"), std::string::npos) << err_;
    EXPECT_EQ(out_.find("[box]"), std::string::npos) << out_;
  }
}

TEST_F(WarpRoutes, TheRouteHasTheStartsSetUpAndItsOwnVariables) {
  // The caption, text window and grid of *START, its variables, and the route's own DEFINE.
  EXPECT_EQ(Play("*MOUNTAIN",
                 "read-to wait\nstate\nstate vars\nexpect $ROUTE 3\nexpect $LOVE 3\n"
                 "expect $STEPS 2\n"),
            0)
      << err_;
  EXPECT_EQ(out_,
            "[state] ExecState=ClickWait readPos=628 textCol=6 textRow=0 fullScreen=0 time=662 "
            "caption=三つの道\n"
            "[vars] $LOVE=3 $ROUTE=3 $STEPS=2\n");
  // The route begins at the place: rollback does not lead back into the start.
  EXPECT_EQ(Play("*SEA", "read-to wait\nrollback\n"), 0) << err_;
  EXPECT_EQ(out_, "[notice] これより前には戻れません\n");
  // The epilogue declares $ENDING itself; what its way there declares is 0.
  EXPECT_EQ(Play("*EPILOGUE", "read-to wait\nstate vars\n"), 0) << err_;
  EXPECT_EQ(out_, "[vars] $LOVE=0 $ROUTE=0 $ENDING=10\n");
}

}  // namespace
}  // namespace twd3
