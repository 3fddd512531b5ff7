/*
 * Checks the timer table with plain numbers in place of a clock: each test passes the current time
 * to Set and TakeDue itself, so no test waits. Set fixes a first due time, NextDue reports the
 * nearest one, and TakeDue hands out one due id per call until it returns nullopt.
 */
#include "platform/common/timer_table.h"

#include <gtest/gtest.h>

namespace twd3 {
namespace {

TEST(TimerTableTest, FiresOnItsPeriodAndKeepsTheRhythmAfterALateTurn) {
  TimerTable timers;
  timers.Set(1, 100, 1000);
  EXPECT_EQ(timers.NextDue(), 1100u);
  EXPECT_EQ(timers.TakeDue(1099), std::nullopt);
  EXPECT_EQ(timers.TakeDue(1100), 1);
  EXPECT_EQ(timers.NextDue(), 1200u);
  // A handler that held the loop for 2.5 periods: one tick, the next on the old rhythm.
  EXPECT_EQ(timers.TakeDue(1450), 1);
  // The turns at 1200, 1300 and 1400 gave one tick; the next due time stays on the grid from 1000,
  // so it is 1500, not 1450 + 100.
  EXPECT_EQ(timers.TakeDue(1450), std::nullopt);
  EXPECT_EQ(timers.NextDue(), 1500u);
}

TEST(TimerTableTest, SettingARunningTimerRestartsItAndKillStopsIt) {
  TimerTable timers;
  timers.Set(5, 500, 0);
  timers.Set(5, 200, 300);
  EXPECT_EQ(timers.NextDue(), 500u);
  EXPECT_TRUE(timers.Running(5));
  timers.Kill(5);
  EXPECT_FALSE(timers.Running(5));
  EXPECT_EQ(timers.NextDue(), std::nullopt);
  EXPECT_EQ(timers.TakeDue(10000), std::nullopt);
  timers.Kill(7);  // not running: nothing happens
}

TEST(TimerTableTest, TheTimerThatFellDueFirstGoesFirstAndTiesGoToTheLowerId) {
  TimerTable timers;
  timers.Set(5, 500, 0);
  timers.Set(1, 100, 450);  // due at 550, after timer 5 at 500
  EXPECT_EQ(timers.TakeDue(600), 5);
  EXPECT_EQ(timers.TakeDue(600), 1);
  EXPECT_EQ(timers.TakeDue(600), std::nullopt);

  TimerTable tie;
  // Timer 5 is set first, so the order taken below comes from the ids and not from the order of
  // the Set calls.
  tie.Set(5, 100, 0);
  tie.Set(1, 100, 0);
  EXPECT_EQ(tie.TakeDue(100), 1);
  EXPECT_EQ(tie.TakeDue(100), 5);
}

TEST(TimerTableTest, APeriodBelowTheMinimumIsRaisedToIt) {
  TimerTable timers;
  timers.Set(1, 0, 50);
  EXPECT_EQ(timers.NextDue(), 50u + TimerTable::kMinPeriodMs);
}

}  // namespace
}  // namespace twd3
