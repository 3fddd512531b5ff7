/*
 * Runs short scenario scripts through the whole game on a simulated clock and checks the state,
 * variables and files they leave. Each test builds a GameRun from script text, moves time on with
 * Advance and reads the engine between steps. The interpreter ticks once per 100 ms, so the
 * amounts given to Advance are part of what is tested.
 */
#include <gtest/gtest.h>

#include "support/game_run.h"

namespace twd3 {
namespace {

using test::GameRun;

// Takes the name without its $, as the engine stores it. An undeclared name gives INT32_MIN, so a
// failed Find never indexes the values.
int32_t Var(GameRun& run, const char* name) {
  Engine& w = run.Engine();
  int i = w.variables.Find(name);
  return i < 0 ? INT32_MIN : w.variables.values[i];
}

// A taken jump ends the tick. N is 1 after the first tick and 2, 3 and 4 after the next three; at
// 5 the IF falls through and CLICK is reached in the same tick.
TEST(ControlFlow, EveryJumpCostsOneTick) {
  GameRun run({{"0.txt", "*START\nDEFINE $N\n*LOOP\nINC $N\nIF $N < 5 THEN *LOOP\nCLICK\nEND\n"}});
  EXPECT_EQ(run.State(), ExecState::Ready);
  run.Advance(100);  // first tick: DEFINE, INC, jump
  EXPECT_EQ(Var(run, "N"), 1);
  run.Advance(300);
  EXPECT_EQ(Var(run, "N"), 4);
  run.Advance(100);
  EXPECT_EQ(Var(run, "N"), 5);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
}

// RETURN has to resume after the colon, in the middle of the line: A is 10 from *SUB, then 11.
// Resuming at the next line would leave 10.
TEST(ControlFlow, GosubReturnsToTheStatementAfterIt) {
  GameRun run(
      {{"0.txt", "*START\nDEFINE $A\nGOSUB *SUB:INC $A\nCLICK\n*SUB\nMOV $A 10\nRETURN\n"}});
  run.Advance(300);
  EXPECT_EQ(Var(run, "A"), 11);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  EXPECT_EQ(run.Engine().script.gosubDepth, 0);
}

// D is 1 at depth 0 and each GOSUB raises both by one, so D reaches 100 at depth 99. That takes 99
// calls and one IF jump, and 110 ticks leave some spare.
TEST(ControlFlow, NinetyNineNestedCallsAreAllowed) {
  GameRun run({{"0.txt",
                "*START\nDEFINE $D\n*DOWN\nINC $D\nIF $D == 100 THEN *DONE\nGOSUB *DOWN\n"
                "*DONE\nCLICK\n"}});
  run.Advance(100 * 110);
  EXPECT_EQ(run.Output(), "");
  EXPECT_EQ(run.Engine().script.gosubDepth, 99);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
}

TEST(ControlFlow, IfComparesSignedNumbers) {
  struct Case {
    const char* condition;
    bool jumps;
  };
  // The last case fails if operands are compared by a 32-bit subtraction, because the difference
  // wraps to 1.
  const Case cases[] = {{"3 >= 3", true},
                        {"2 > 3", false},
                        {"-1 < 0", true},
                        {"5 == 5", true},
                        {"5 != 5", false},
                        {"-7 <= -8", false},
                        {"-2147483648 < 2147483647", true}};
  for (const Case& c : cases) {
    GameRun run({{"0.txt",
                  std::string("*START\nIF ") + c.condition + " THEN *YES\nCLICK\n*YES\nWAIT 5\n"}});
    // One tick for the jump and one to start WAIT 5, which is then still pending.
    run.Advance(200);
    EXPECT_EQ(run.State(), c.jumps ? ExecState::DelayWait : ExecState::CommandClickWait)
        << c.condition;
  }
}

TEST(ControlFlow, WaitCountsTicksAndDelayIsCutShortBySkipMode) {
  GameRun run({{"0.txt", "*START\nWAIT 3\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::DelayWait);
  run.Advance(300);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);

  for (const char* command : {"WAIT", "DELAY"}) {
    GameRun skip({{"0.txt", std::string("*START\n") + command + " 50\nCLICK\n"}});
    skip.Advance(100);
    skip.App().OnCommand(kCmdSkip);
    skip.Advance(100);
    EXPECT_EQ(skip.State(),
              std::string(command) == "DELAY" ? ExecState::CommandClickWait : ExecState::DelayWait)
        << command;
  }
}

TEST(ControlFlow, WaitOfZeroOrLessWaitsOneTick) {
  GameRun run({{"0.txt", "*START\nWAIT 0\nWAIT -5\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::DelayWait);
  run.Advance(200);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
}

// WAITTIMER does not restart the timer, so the second 500 is already met when the first one ends.
// The 900 wait ends at 100 + 900 = 1000.
TEST(ControlFlow, WaitTimerMeasuresFromOneResetTimer) {
  GameRun run(
      {{"0.txt", "*START\nRESETTIMER\nWAITTIMER 500\nWAITTIMER 500\nWAITTIMER 900\nCLICK\n"}});
  run.Advance(100);  // RESETTIMER at 100
  EXPECT_EQ(run.State(), ExecState::TimerWait);
  run.Advance(400);  // 500: not yet
  EXPECT_EQ(run.State(), ExecState::TimerWait);
  run.Advance(100);  // 600: both 500 waits end at the same idle moment
  EXPECT_EQ(run.State(), ExecState::TimerWait);
  EXPECT_EQ(run.Engine().script.timerWaitMs, 900u);
  run.Advance(400);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
}

TEST(ControlFlow, TrapJumpsOnceAndVoidSwallowsClicks) {
  GameRun run({{"0.txt", "*START\nTRAP *X\nWAIT 100\n*X\nTRAP VOID\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::DelayWait);
  run.Click();  // the trap fires even in a delay
  EXPECT_EQ(run.State(), ExecState::Ready);
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  // The VOID trap stays set and takes both the click and the key, so CLICK goes on waiting.
  run.Click();
  run.App().OnKeyDown(kKeySpace);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  EXPECT_TRUE(run.Engine().script.trapActive);
}

// END resets the engine but keeps the global flags, so ON 5 jumps on the second pass only. The
// last file check runs while CLICK waits, which shows that flag changes are written without an
// END.
TEST(ControlFlow, FlagsPersistInGlobalSav) {
  GameRun run({{"0.txt", "*START\nON 5 *ON\nSET 5\nEND\n*ON\nRESET 5\nSET 7\nCLICK\n"}});
  run.Advance(100);
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += i == 5 ? "1 " : "0 ";
  EXPECT_EQ(run.ReadRaw("global.sav"), expected);
  EXPECT_EQ(run.State(), ExecState::Ready);  // END reset the engine in the same tick
  run.Advance(200);                          // the flag jump, then the rest
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  expected.clear();
  for (int i = 0; i < 100; ++i) expected += i == 7 ? "1 " : "0 ";
  EXPECT_EQ(run.ReadRaw("global.sav"), expected);
}

// Flag 0 holds 2, so neither ON nor OFF jumps on it. Flags past the end of a short file read as 0.
TEST(ControlFlow, FlagsOtherThanZeroOrOneJumpNeither) {
  GameRun run(
      {{"0.txt", "*START\nON 0 *A\nOFF 0 *A\nON 1 *A\nCLICK\n*A\nWAIT 9\n"}, {"global.sav", "2 1"}},
      false);
  ASSERT_TRUE(run.Start());
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::Ready);  // ON 1 jumped
  EXPECT_EQ(run.Engine().globalFlags.flags[0], 2);
  EXPECT_EQ(run.Engine().globalFlags.flags[2], 0);
}

TEST(ControlFlow, QuitClosesWithoutAsking) {
  GameRun run({{"0.txt", "*START\nQUIT\n"}});
  run.Advance(100);
  EXPECT_TRUE(run.Closed());
  EXPECT_EQ(run.Output(), "");
  EXPECT_FALSE(run.App().EndedByScriptError());
}

// 300 bytes are below the lexer's 511-byte string limit, so the cut comes from the caption field.
// The capitals come from the loader.
TEST(ControlFlow, CaptionIsCutToItsField) {
  GameRun run({{"0.txt", "*START\nCAPTION \"" + std::string(300, 'c') + "\"\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.Host().Caption(), std::string(255, 'C'));
  EXPECT_EQ(run.App().Config().windowCaption.size(), 255u);
}

// Division truncates towards zero, so -7 / 2 is -3 and -7 mod 2 is -1. INT32_MIN / -1 is undefined
// in plain C++ and needs its own handling, as does a zero divisor, which leaves the 9 unchanged.
TEST(Variables, ArithmeticWrapsAndNeverTraps) {
  GameRun run({{"0.txt",
                "*START\nDEFINE $A, $B,\n $C\nMOV $A -7\nMOV $B $A\nDIV $B 2\nMOV $C $A\n"
                "MOD $C 2\nDEFINE $D, $E, $F, $G\nMOV $D 2147483647\nADD $D 1\n"
                "MOV $E -2147483648\nDIV $E -1\nMOV $F 9\nDIV $F 0\nMOV $G 9\nMOD $G 0\n"
                "CLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.Output(), "");
  EXPECT_EQ(Var(run, "B"), -3);
  EXPECT_EQ(Var(run, "C"), -1);
  EXPECT_EQ(Var(run, "D"), INT32_MIN);
  EXPECT_EQ(Var(run, "E"), INT32_MIN);
  EXPECT_EQ(Var(run, "F"), 9);
  EXPECT_EQ(Var(run, "G"), 9);
  EXPECT_EQ(run.Engine().variables.names[2], "C");
}

// Both bounds are inclusive and may come in either order. The loop jumps once per tick, so each
// Advance checks a fresh draw.
TEST(Variables, RandomStaysInItsRange) {
  GameRun run({{"0.txt",
                "*START\nDEFINE $A, $B, $C, $N\n*L\nRND $A 1 6\nRND $B 5 5\nRND $C 6 1\n"
                "INC $N\nIF $N < 50 THEN *L\nCLICK\n"}});
  for (int i = 0; i < 50; ++i) {
    run.Advance(100);
    EXPECT_GE(Var(run, "A"), 1);
    EXPECT_LE(Var(run, "A"), 6);
    EXPECT_EQ(Var(run, "B"), 5);
    EXPECT_GE(Var(run, "C"), 1);
    EXPECT_LE(Var(run, "C"), 6);
  }
}

TEST(Variables, DebugShowsVariablesAndSetFlags) {
  GameRun run({{"0.txt", "*START\nDEBUG\nDEFINE $a, $ｂ\nMOV $A -4\nSET 3\nDEBUG\nCLICK\n"}});
  run.Advance(100);
  EXPECT_EQ(run.Output(),
            "[box] DEBUG WINDOW | Global Flag:\\n\n"
            "[box] DEBUG WINDOW | $A = -4\\n$ｂ = 0\\nGlobal Flag:\\n[3]\\n\n");
}

}  // namespace
}  // namespace twd3
