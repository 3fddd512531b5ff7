// --help and --version on every program's command line, and a help text that describes every
// option the usage line names.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "check/check_options.h"
#include "headless/options.h"
#include "window_options.h"

namespace twd3 {
namespace {

// Every "--option" of the usage line has a line of its own in the help ("  --option ...").
void ExpectEveryOptionDescribed(const std::string& usage, const std::string& help) {
  int seen = 0;
  for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
    const size_t end = usage.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
    const std::string option = usage.substr(at, end - at);
    EXPECT_NE(help.find("\n  " + option), std::string::npos) << option;
    ++seen;
  }
  EXPECT_GT(seen, 0);
  EXPECT_NE(help.find("\n  --help"), std::string::npos);
  EXPECT_NE(help.find("\n  --version"), std::string::npos);
}

TEST(Help, EveryProgramDescribesEveryOption) {
  ExpectEveryOptionDescribed(HeadlessUsage(), HeadlessHelp());
  ExpectEveryOptionDescribed(WindowUsage(), WindowHelp());
  ExpectEveryOptionDescribed(kCheckUsage, kCheckHelp);
}

TEST(Help, HelpAndVersionAreOptionsOfEveryProgram) {
  using Args = std::vector<std::string_view>;
  EXPECT_TRUE(ParseHeadlessOptions(Args{"--help"})->help);
  EXPECT_TRUE(ParseHeadlessOptions(Args{"--version"})->version);
  EXPECT_TRUE(ParseWindowOptions(Args{"--help"})->help);
  EXPECT_TRUE(ParseWindowOptions(Args{"--version"})->version);
  EXPECT_TRUE(ParseCheckOptions(Args{"--help"})->help);
  EXPECT_TRUE(ParseCheckOptions(Args{"--version"})->version);
}

TEST(Help, CoverageOptions) {
  using Args = std::vector<std::string_view>;
  std::optional<HeadlessOptions> h = ParseHeadlessOptions(Args{"--coverage", "route.cov", "game"});
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->coveragePath, "route.cov");
  EXPECT_FALSE(ParseHeadlessOptions(Args{"--coverage"}).has_value());

  std::optional<CheckOptions> c = ParseCheckOptions(Args{"--json", "--coverage", "a", "b"});
  ASSERT_TRUE(c.has_value());
  EXPECT_TRUE(c->json);
  EXPECT_TRUE(c->coverage);
  EXPECT_EQ(c->paths, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ParseCheckOptions(Args{"--latin-text", "a"})->latinText);
  EXPECT_FALSE(ParseCheckOptions(Args{"a"})->latinText);
  for (const Args& bad : {Args{}, Args{"a", "b"}, Args{"--coverage"}, Args{"--jsn", "a"},
                          Args{"--lsp", "--latin-text"}}) {
    EXPECT_FALSE(ParseCheckOptions(bad).has_value());
  }
}

}  // namespace
}  // namespace twd3
