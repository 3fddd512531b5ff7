/*
 * Pins the wording of logged dialog lines: backslashes and line ends are escaped so that each
 * entry stays on one line, and box and question lines are built on that escaping.
 */
#include "platform/common/dialog_log.h"

#include <gtest/gtest.h>

namespace twd3 {
namespace {

TEST(DialogLogTest, EscapesBackslashesAndLineEnds) {
  EXPECT_EQ(EscapeDialogText("plain テキスト"), "plain テキスト");
  EXPECT_EQ(EscapeDialogText("a\\b"), "a\\\\b");
  EXPECT_EQ(EscapeDialogText("one\r\ntwo\n"), "one\\r\\ntwo\\n");
  EXPECT_EQ(EscapeDialogText("\\n"), "\\\\n");  // a written backslash-n stays tellable apart
  EXPECT_EQ(EscapeDialogText(""), "");
}

TEST(DialogLogTest, FormatsBoxAndQuestionLinesAsTheHeadlessRunnerDoes) {
  EXPECT_EQ(BoxLogLine("twd3", "同時に二つ実行しないでください"),
            "[box] twd3 | 同時に二つ実行しないでください");
  // An empty title keeps its place, hence two spaces before the bar.
  EXPECT_EQ(BoxLogLine("", "line1\nline2"), "[box]  | line1\\nline2");
  EXPECT_EQ(AskLogLine("twd3", "終了しますか", true), "[ask] twd3 | 終了しますか -> yes");
  EXPECT_EQ(AskLogLine("a|b", "x\\y", false), "[ask] a|b | x\\\\y -> no");
}

}  // namespace
}  // namespace twd3
