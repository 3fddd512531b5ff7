// Route coverage: two routes through a game with a choice, merged, name the branch neither took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/checker.h"
#include "check/coverage_file.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

constexpr const char* kGame =
    "*START\n"
    "SELECT 3,\"左へ\",*LEFT,\"右へ\",*RIGHT,\"まっすぐ\",*AHEAD\n"
    "*LEFT\n"
    "左に曲がった。\\\n"
    "END\n"
    "*RIGHT\n"
    "右に曲がった。\\\n"
    "END\n"
    "*AHEAD\n"
    "まっすぐ進んだ。\\\n"
    "END\n";

// Plays the game once, taking option `option` (0-based), and returns its coverage file.
std::string Route(int option) {
  test::GameRun run({{"0.txt", kGame}}, false);
  run.Start();
  RouteCoverage route;
  Engine& engine = run.Engine();
  engine.lexer.coverage = &route;
  const LabelIndex& labels = engine.script.scenario.labels;
  ++route.labelsReached[labels.targets.at("START").linePos];
  run.Advance(500);
  // Options start at the text origin (12, 16), one 33-pixel row each.
  run.App().OnMouseMove(40, 16 + 33 * option + 10);
  run.Click();
  run.Advance(500);
  const CheckResult checked =
      CheckScenario(engine.script.scenario, engine.folder, nullptr);
  return WriteCoverage(engine.script.scenario, checked.inventory, route);
}

TEST(Coverage, OneRouteListsEveryLabelAndOption) {
  EXPECT_EQ(Route(0),
            "# twd3 coverage 1\n"
            "label 0.txt:1 *START 1\n"
            "label 0.txt:3 *LEFT 1\n"
            "label 0.txt:6 *RIGHT 0\n"
            "label 0.txt:9 *AHEAD 0\n"
            "select 0.txt:2 1\n"
            "option 0.txt:2 1 *LEFT 1\n"
            "option 0.txt:2 2 *RIGHT 0\n"
            "option 0.txt:2 3 *AHEAD 0\n");
}

TEST(Coverage, TwoRoutesMergedNameTheBranchNeitherTook) {
  Coverage merged;
  std::string error;
  ASSERT_TRUE(MergeCoverage(Route(0), merged, error)) << error;
  ASSERT_TRUE(MergeCoverage(Route(1), merged, error)) << error;
  std::vector<std::string> lines;
  for (const Diagnostic& d : Unreached(merged)) lines.push_back(FormatDiagnostic(d));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0.txt:9: warning: no route reached label *AHEAD [unreached]\n",
                       "0.txt:2: warning: no route took option 3 (*AHEAD) of this SELECT [unreached]\n"}));
}

TEST(Coverage, ASelectNoRouteShowedIsListedOnce) {
  Coverage merged;
  std::string error;
  ASSERT_TRUE(MergeCoverage("select 1.txt:4 0\noption 1.txt:4 1 *A 0\noption 1.txt:4 2 *B 0\n",
                            merged, error));
  ASSERT_EQ(Unreached(merged).size(), 1u);
  EXPECT_EQ(FormatDiagnostic(Unreached(merged)[0]),
            "1.txt:4: warning: no route reached this SELECT [unreached]\n");
}

TEST(Coverage, UnreadableLinesAreRefused) {
  for (const char* bad : {"label 0.txt:1 *START\n", "select 0.txt 1\n", "option 0.txt:2 0 *A 1\n",
                          "label 0.txt:1 *A -1\n", "nonsense\n"}) {
    Coverage merged;
    std::string error;
    EXPECT_FALSE(MergeCoverage(bad, merged, error)) << bad;
  }
}

}  // namespace
}  // namespace twd3
