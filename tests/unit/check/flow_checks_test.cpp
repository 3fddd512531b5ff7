// The flow checks over small scenarios: the faults a way through the scenario certainly meets,
// and the cases that must stay silent (the exact lines reported, the source and caret left out).
#include "check/flow_checks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "check/checker.h"
#include "formats/sjis.h"
#include "support/game_run.h"
#include "unit/check/check_case.h"

namespace twd3 {
namespace {

using Case = test::CheckCase;
using test::Headlines;

const Case kCases[] = {
    {"SubroutineWithoutReturn",
     {{"0.txt", "*START\nGOSUB *SUB\nEND\n*SUB\nWAIT 1\nEND\n"}},
     {"0.txt:2:1: warning: GOSUB *SUB never comes back: no way from *SUB reaches RETURN [never-returns]",
      "0.txt:4:1: note: the subroutine begins here"}},
    {"SubroutineThatReturnsOnOneBranch",
     {{"0.txt", "*START\nGOSUB *SUB\nEND\n*SUB\nON 1 *BACK\nEND\n*BACK\nRETURN\n"}},
     {}},
    {"FileRunsIntoTheNext",
     {{"0.txt", "*START\nGOTO *A\n"}, {"1.txt", "*A\nあ\n"}, {"2.txt", "*B\nEND\n"}},
     {"1.txt:2:1: warning: the reading runs on from the end of 1.txt into 2.txt; end the route "
      "with END or a jump [runs-into-next-file]",
      "2.txt:1:1: note: it goes on into *B here", "2.txt:1:1: warning: no jump reaches label *B [unused-label]"}},
    {"FilesThatEachEnd",
     {{"0.txt", "*START\nSELECT 2,\"あ\",*A,\"い\",*B\n"}, {"1.txt", "*A\nあ\nEND\n"},
      {"2.txt", "*B\nい\nEND\n"}},
     {}},
    {"EndForgottenBetweenTwoEndings",
     {{"0.txt",
       "*START\nSELECT 2,\"あ\",*GOOD,\"い\",*BAD\n*GOOD\nよかった\n*BAD\nだめだった\nEND\n"}},
     {"0.txt:4:1: warning: the route at *GOOD runs on into *BAD, the other ending of the same "
      "choice; is an END missing? [missing-end]",
      "0.txt:5:1: note: *BAD begins here"}},
    {"RouteThatJoinsASharedEnding",
     {{"0.txt",
       "*START\nSELECT 2,\"あ\",*A,\"い\",*B\n*A\nあ\nGOTO *STAFF\n*B\nい\n*STAFF\nおわり\nEND\n"}},
     {}},
    {"FallingIntoASubroutine",
     {{"0.txt", "*START\nあ\n*SUB\nWAIT 1\nRETURN\n"}},
     {"0.txt:3:1: warning: no jump reaches label *SUB [unused-label]",
      "0.txt:5:1: error: RETURN with no GOSUB to return to: the way from *START reaches it "
      "without a call, and the game stops here [return-without-gosub]",
      "0.txt:3:1: note: the reading runs on into *SUB here, not called by GOSUB"}},
    {"SubroutineCalledAndReturning",
     {{"0.txt", "*START\nGOSUB *SUB\nGOSUB *SUB\nEND\n*SUB\nWAIT 1\nRETURN\n"}},
     {}},
    {"DefinedTwiceOnAWay",
     {{"0.txt", "*START\nDEFINE $A\nGOTO *MORE\n*MORE\nDEFINE $B, $A\nEND\n"}},
     {"0.txt:5:12: error: the variable $A is defined again on this way; the game stops here [defined-twice]",
      "0.txt:2:8: note: the first DEFINE of $A on the way"}},
    {"DefinedInALoop",
     {{"0.txt", "*START\n*AGAIN\nDEFINE $A\nGOTO *AGAIN\n"}},
     {"0.txt:3:8: error: the variable $A is defined again on this way; the game stops here [defined-twice]",
      "0.txt:3:8: note: the first DEFINE of $A on the way"}},
    {"DefinedOnTwoRoutes",
     {{"0.txt",
       "*START\nSELECT 2,\"あ\",*A,\"い\",*B\n*A\nDEFINE $X\nEND\n*B\nDEFINE $X\nEND\n"}},
     {}},
    {"LoopLeftByATrap",
     {{"0.txt",
       "*START\nTRAP *OUT\nGOTO *AGAIN\n*AGAIN\nDEFINE $B\nあ@\nGOTO *AGAIN\n*OUT\nEND\n"}},
     {"0.txt:6:2: warning: the click waits show no cursor: the game folder has neither "
      "cursor0.bmp nor cursor1.bmp [no-cursor]"}},
    {"OptionsBelowThePage",
     {{"0.txt", "*START\nPAGE 0,0,20,2\nあ\nSELECT 2,\"あ\",*A,\"い\",*A\n*A\nEND\n"}},
     {"0.txt:4:1: warning: the 2 options do not fit on the page: from row 2 they need rows to "
      "3, and the page has 2 [choices-overflow]"}},
    {"OptionTooWide",
     {{"0.txt", "*START\nPAGE 0,0,3,5\nSELECT 2,\"ああああ\",*A,\"い\",*A\n*A\nEND\n"}},
     {"0.txt:3:1: warning: the option \"ああああ\" does not fit on the page's row: 4 cells from "
      "column 1, and the page has 3 [choices-overflow]"}},
    {"LabelDefinedAgainInAnotherFile",
     {{"0.txt", "*START\nGOTO *A\n*A\nEND\n"}, {"1.txt", "*A\nEND\n"}},
     {"1.txt:1:1: warning: label *A is defined again in 1.txt; every jump goes to the first one, "
      "in 0.txt [duplicate-label]",
      "0.txt:3:1: note: the first definition"}},
};

class FlowCase : public ::testing::TestWithParam<Case> {};

TEST_P(FlowCase, ReportsExactly) {
  EXPECT_EQ(test::CheckedHeadlines(GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FlowCase, ::testing::ValuesIn(kCases), test::CaseName);

// Jumps may form any graph: a scenario of calls into themselves and loops ends its walks.
TEST(FlowChecks, EveryWalkEnds) {
  std::string text = "*START\n";
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i), next = std::to_string((i * 7 + 3) % 300);
    text += "*L" + n + "\nGOSUB *L" + next + "\nON 1 *L" + n + "\nGOTO *L" + next + "\n";
  }
  test::GameRun game({}, false);
  game.WriteRaw("0.txt", text);
  const CheckResult result = CheckGame(GameFolder(game.Dir()));
  EXPECT_EQ(result.errors, 0) << Headlines(result).front();
}

}  // namespace
}  // namespace twd3
