#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/config_file.h"
#include "formats/sjis.h"
#include "platform/headless/headless_host.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

TEST(Config, TokensSetTheirFields) {
  AppConfig c;
  ASSERT_EQ(ParseConfig("Full full\r\nautosave \"My\"tail <Word>x (arc.dll)y", c),
            ConfigResult::kOk);
  EXPECT_TRUE(c.startFullScreen);
  EXPECT_TRUE(c.autoSaveMode);
  EXPECT_EQ(c.windowCaption, "My");
  EXPECT_EQ(c.saveSlotWord, "Word");
  EXPECT_EQ(c.archiveDllName, "arc.dll");

  AppConfig mixed;
  ParseConfig("Full AutoSave \"open caption \"later", mixed);
  EXPECT_FALSE(mixed.startFullScreen);
  EXPECT_FALSE(mixed.autoSaveMode);
  EXPECT_EQ(mixed.windowCaption, "later");  // a later token replaces, blanks end tokens
  EXPECT_EQ(mixed.saveSlotWord, "\x82\xb5\x82\xa8\x82\xe8");
}

TEST(Config, LatinTextIsOneWordInEitherCase) {
  for (const char* file : {"latin-text", "full LATIN-TEXT\r\n", "\"Title latin-text"}) {
    AppConfig c;
    ParseConfig(file, c);
    EXPECT_TRUE(c.latinText) << file;
  }
  for (const char* file : {"Latin-Text", "latin", "latin-texts", "\"latin-text", "<latin-text>"}) {
    AppConfig c;
    ParseConfig(file, c);
    EXPECT_FALSE(c.latinText) << file;
  }
}

TEST(Config, AUtf8FileIsReadAsTheScenarioFilesAre) {
  struct Case {
    std::string file;
    std::string caption;  // Shift_JIS
  };
  const Case cases[] = {
      {"\"夜の森 <セーブ>", Utf8ToSjis("夜の森")},             // short UTF-8, valid Shift_JIS too
      {"\xEF\xBB\xBF\"夜の森 <セーブ>", Utf8ToSjis("夜の森")},  // a byte-order mark
      {"\"夜❄森 <セーブ>", Utf8ToSjis("夜?森")},  // no CP932 form: the rest is kept
      {Utf8ToSjis("\"夜の森 <セーブ>"), Utf8ToSjis("夜の森")},  // Shift_JIS as before
  };
  for (const Case& c : cases) {
    AppConfig config;
    ASSERT_EQ(ParseConfig(c.file, config), ConfigResult::kOk);
    EXPECT_EQ(config.windowCaption, c.caption) << c.file;
    EXPECT_EQ(config.saveSlotWord, Utf8ToSjis("セーブ")) << c.file;
  }
}

TEST(Config, PluginRowsAreAddedOrReplaced) {
  AppConfig c;
  ASSERT_EQ(ParseConfig("[PNG=X.spi]tail [jpg=Y.spi] [BMPX] [png=Z]", c), ConfigResult::kOk);
  ASSERT_EQ(c.plugins.pluginCount, 3);
  EXPECT_EQ(c.plugins.rows[0].extension, "JPG");
  EXPECT_EQ(c.plugins.rows[0].pluginFile, "Y.spi");
  EXPECT_EQ(c.plugins.rows[1].pluginFile, "Ifgif.spi");
  EXPECT_EQ(c.plugins.rows[2].extension, "PNG");
  EXPECT_EQ(c.plugins.rows[2].pluginFile, "Z");
}

TEST(Config, TwentyRowsFitAndTheTwentyFirstStopsTheProgram) {
  std::string eighteen;
  for (int i = 0; i < 18; ++i) eighteen += "[E" + std::to_string(i) + "=p.spi] ";
  AppConfig c;
  EXPECT_EQ(ParseConfig(eighteen, c), ConfigResult::kOk);
  EXPECT_EQ(c.plugins.pluginCount, 20);
  AppConfig d;
  EXPECT_EQ(ParseConfig(eighteen + "[NEW=p.spi]", d), ConfigResult::kTooManyPlugins);

  test::GameRun run({{"0.txt", "*START\nCLICK\n"}, {"twd3.def", eighteen + "[NEW=p.spi]"}}, false);
  EXPECT_FALSE(run.Start());
  EXPECT_EQ(run.Output(), "[box] twd3 | spi登録は２０個までです。\n");
}

TEST(Config, CtrlZEndsTheFileAndLongTokensAreCut) {
  AppConfig c;
  ParseConfig("\"" + std::string(400, 'x') + " full\x1a autosave", c);
  EXPECT_EQ(c.windowCaption.size(), 255u - 1);
  EXPECT_TRUE(c.startFullScreen);
  EXPECT_FALSE(c.autoSaveMode);
}

TEST(Startup, ASecondCopyDoesNotStart) {
  test::GameRun run({{"0.txt", "*START\nCLICK\n"}}, false);
  HeadlessHost::Options options;
  options.gameDir = run.Dir();
  options.out = std::fopen("/dev/null", "w");
  options.singleInstance = true;
  options.lockPath = run.Dir() / "lock";
  HeadlessHost first(options);
  ASSERT_TRUE(first.AcquireInstanceLock());
  HeadlessHost second(options);
  EngineApp app(second);
  second.Attach(&app);
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.Window(), nullptr);
  std::fclose(options.out);
}

// twd3.def and global.sav are read only within the size their formats can need: a huge (here
// sparse) file under either name costs nothing, is named on standard error, and the game starts
// with the defaults.
TEST(Startup, HugeFilesUnderKnownNamesAreNotRead) {
  test::GameRun run({{"0.txt", "*START\nCLICK\n"}, {"twd3.def", ""}, {"global.sav", ""}}, false);
  for (const char* name : {"twd3.def", "global.sav"}) {
    ASSERT_EQ(truncate((run.Dir() / name).c_str(), off_t{2} << 30), 0);
  }
  ASSERT_TRUE(run.Start());
  run.Advance(100);
  EXPECT_EQ(run.Warnings(),
            "twd3: cannot read twd3.def: File too large; using the defaults\n"
            "twd3: cannot read global.sav: File too large; the flags start at 0\n");
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
}

// A FIFO under a name the game reads would hold the start for ever: each is named on standard
// error as a folder would be, and the game plays on. The child is ended by an alarm if it waits.
[[noreturn]] void StartWithFifos() {
  alarm(10);
  test::GameRun run({{"0.txt", "*START\nCLICK\n"}}, false);
  for (const char* name : {"twd3.def", "global.sav", "1.txt"}) {
    if (mkfifo((run.Dir() / name).c_str(), 0600) != 0) _exit(2);
  }
  const bool started = run.Start();
  run.Advance(100);
  const std::string expected =
      "twd3: cannot read twd3.def: not a regular file; using the defaults\n"
      "twd3: cannot read global.sav: not a regular file; the flags start at 0\n"
      "twd3: cannot read 1.txt: not a regular file\n";
  const std::string warnings = run.Warnings();
  std::fputs(warnings.c_str(), stderr);
  _exit(started && warnings == expected && run.State() == ExecState::CommandClickWait ? 0 : 1);
}

TEST(Startup, FifosUnderKnownNamesNeverHoldTheStart) {
  EXPECT_EXIT(StartWithFifos(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace twd3
