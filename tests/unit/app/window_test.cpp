// The window's commands, the close question and the restart, as the player meets them.
#include <gtest/gtest.h>

#include "support/game_run.h"

namespace twd3 {
namespace {

using test::GameRun;

TEST(Window, RestartAsksAndResetsOnYes) {
  GameRun run({{"0.txt", "*START\nDEFINE $A\nMOV $A 5\nSET 1\nCLICK\nEND\n"}});
  run.Advance(100);
  ASSERT_EQ(run.State(), ExecState::CommandClickWait);
  // One answer serves one question: the first restart is refused, and the second finds the queue
  // empty and gets yes.
  run.Host().QueueAnswer(false);
  run.App().OnCommand(kCmdRestart);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  run.App().OnCommand(kCmdRestart);
  // The yes only marks the restart; it is carried out while time advances below.
  EXPECT_EQ(run.State(), ExecState::RestartPending);
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::Ready);
  EXPECT_EQ(run.Engine().variables.Count(), 0);
  // Variable $A is gone, while the global flag that SET 1 raised outlives the restart.
  EXPECT_EQ(run.Engine().globalFlags.flags[1], 1);
  EXPECT_EQ(run.Output(),
            "[ask] twd3 | リセットしてもよいですか？ -> no\n"
            "[ask] twd3 | リセットしてもよいですか？ -> yes\n");
}

TEST(Window, NoToTheCloseQuestionKeepsTheGameRunning) {
  GameRun run({{"0.txt", "*START\nWAIT 3\nCLICK\n"}});
  run.Advance(100);
  run.Host().QueueAnswer(false);
  run.App().OnClose();
  EXPECT_FALSE(run.Closed());
  // After the refused close the scenario must still get from WAIT to CLICK.
  run.Advance(300);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  run.App().OnClose();  // no answer queued: yes
  EXPECT_TRUE(run.Closed());
  EXPECT_FALSE(run.App().EndedByScriptError());
}

TEST(Window, FullScreenMenuBarFollowsTheTopEdge) {
  GameRun run({{"0.txt", "*START\nCLICK\n"}});
  run.App().OnCommand(kCmdFullScreen);
  Engine& w = run.Engine();
  ASSERT_EQ(w.windowState.fullScreen, 1);
  struct Step {
    int y;
    int shown;
  };
  // The steps build on each other. A bar that is shown stays down to y = 20 and goes at 21; y = 3
  // does not bring it back, but 0 does.
  for (Step s : {Step{2, 1}, Step{10, 1}, Step{20, 1}, Step{21, 0}, Step{3, 0}, Step{0, 1}}) {
    run.App().OnMouseMove(5, s.y);
    EXPECT_EQ(w.windowState.menuBarShown, s.shown) << s.y;
  }
  run.App().OnKillFocus();
  EXPECT_EQ(w.windowState.fullScreen, 0);
  EXPECT_TRUE(run.Host().FullScreen() == false);
}

TEST(Window, ResetKeepsCaptionAndFullScreen) {
  // Caption and full screen must both outlast the scenario's END.
  GameRun run({{"0.txt", "*START\nCAPTION \"Changed\"\nEND\n"}});
  run.App().OnCommand(kCmdFullScreen);
  run.Advance(300);
  EXPECT_EQ(run.Host().Caption(), "CHANGED");  // scenario text is folded
  EXPECT_EQ(run.Engine().windowState.fullScreen, 1);
}

}  // namespace
}  // namespace twd3
