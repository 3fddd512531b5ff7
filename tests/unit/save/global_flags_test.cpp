/*
 * Checks the text form of the 100 global flags in both directions: formatting is compared with a
 * string built by hand, and parsing is fed whitespace, junk, overflow and surplus numbers.
 */
#include "save/global_flags.h"

#include <gtest/gtest.h>

namespace twd3 {
namespace {

TEST(GlobalFlagsFile, WritesOneNumberAndOneBlankPerFlag) {
  GlobalFlags flags;
  flags.flags[5] = 1;
  flags.flags[99] = -3;
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += i == 5 ? "1 " : i == 99 ? "-3 " : "0 ";
  EXPECT_EQ(FormatGlobalFlags(flags), expected);
  // 100 flags at two characters each, the blank after the last one included.
  EXPECT_EQ(FormatGlobalFlags(GlobalFlags{}).size(), 200u);
}

TEST(GlobalFlagsFile, ReadsAsFarAsTheNumbersGo) {
  struct Case {
    const char* text;
    std::vector<int32_t> front;  // the first flags; the rest must be 0
  };
  // Reading ends at the first token that is no number, so a lone minus leaves the 1 behind it
  // unread; a number too large is clamped to 2147483647 and reading goes on.
  const Case cases[] = {
      {"1 1", {1, 1}}, {"\r\n 0\t1\n-2 +3 x 1", {0, 1, -2, 3}}, {"", {}},
      {"7 - 1", {7}},  {"99999999999 1", {2147483647, 1}},
  };
  for (const Case& c : cases) {
    GlobalFlags flags = ParseGlobalFlags(c.text);
    for (int i = 0; i < 100; ++i) {
      int32_t want = i < static_cast<int>(c.front.size()) ? c.front[i] : 0;
      EXPECT_EQ(flags.flags[i], want) << c.text << " flag " << i;
    }
  }
  // 50 numbers more than there are flags: the last flag is still filled and the surplus is
  // ignored.
  std::string many;
  for (int i = 0; i < 150; ++i) many += "1 ";
  EXPECT_EQ(ParseGlobalFlags(many).flags[99], 1);
}

}  // namespace
}  // namespace twd3
