// Slot files are replaced whole: a writer killed at any moment leaves the old record or the new
// one, and a write that fails says so and keeps the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/game_folder.h"
#include "support/game_run.h"
#include "support/scoped_env.h"

namespace twd3 {
namespace {

using test::GameRun;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(SlotFiles, AWriterKilledAtAnyMomentLeavesOneWholeRecord) {
  GameRun run({{"0.txt", "*START\nCLICK\n"}}, false);
  // Large enough that writing one takes many system calls' time.
  const std::string a = std::string(400000, 'a') + "\r\n";
  const std::string b = std::string(300000, 'b') + "\r\n";
  GameFolder folder(run.Dir());
  ASSERT_TRUE(folder.Write("0.sav", Bytes(a)));
  std::mt19937 random(8);
  for (int round = 0; round < 150; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) folder.Write("0.sav", Bytes(i % 2 ? a : b));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string now = run.ReadRaw("0.sav");
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
  // The writers killed between making their temporary file and renaming it left it behind; the
  // next start removes them all.
  folder.RemoveStaleWriteTemporaries();
  for (const auto& entry : std::filesystem::directory_iterator(run.Dir())) {
    EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
  }
}

// Only our own temporary files go, and only those whose writer is gone: a live writer's stays, and
// so does every file of another kind or owner.
TEST(SlotFiles, AtStartTheTemporaryFilesOfDeadWritersGo) {
  GameRun run({{"0.txt", "*START\nCLICK\n"}}, false);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child), live = std::to_string(getpid());
  struct Case {
    std::string name;
    bool stays;
  } cases[] = {
      {".0.sav.twd3-" + dead + "-0.tmp", false},  // a killed writer's
      {".global.sav.twd3-" + dead + "-17.tmp", false},
      {".0.sav.twd3-" + live + "-0.tmp", true},      // still being written
      {".0.sav." + dead + ".0.tmp", true},           // not a name of ours
      {"0.sav.twd3-" + dead + "-0.tmp", true},       // not hidden
      {".0.sav.twd3-" + dead + "-x.tmp", true},      // no counter
      {".0.sav.twd3--" + dead + "-0.tmp", true},     // no process ID
      {".twd3-" + dead + "-0.tmp", true},            // no file name
      {".0.sav.twd3-" + dead + "-0.tmp.bak", true},  // another end
      {".1.sav.twd3-" + dead + "-0.tmp", true},      // another user's (made so below, as root)
  };
  for (const Case& c : cases) run.WriteRaw(c.name, "x");
  const bool root = chown((run.Dir() / cases[9].name).c_str(), 65534, 65534) == 0;
  if (!root) std::filesystem::remove(run.Dir() / cases[9].name);
  ASSERT_TRUE(run.Start());
  for (const Case& c : cases) {
    if (c.name == cases[9].name && !root) continue;
    EXPECT_EQ(std::filesystem::exists(run.Dir() / c.name), c.stays) << c.name;
  }
}

// Runs `body` in a child process that cannot write into folders it does not own, even as root.
// The body returns what went wrong, or nothing.
void AsUnprivilegedUser(std::string (*body)()) {
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const std::string problems = body();
        std::fputs(problems.c_str(), stderr);
        _exit(problems.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

std::string Differs(const char* what, const std::string& got, const std::string& want) {
  return got == want ? "" : std::string(what) + ": got \"" + got + "\", want \"" + want + "\"\n";
}

TEST(SlotFiles, AWriteIntoAReadOnlyFolderShowsItsMessageAndLosesNothing) {
  AsUnprivilegedUser([] {
    GameRun run({{"0.txt", "*START\nSET 1\nSAVE 0\nCLICK\nTEXT CLEAR\nSAVE 0\nSET 2\nCLICK\n"}});
    run.Advance(100);
    const std::string slot = run.ReadRaw("0.sav");
    const std::string flags = run.ReadRaw("global.sav");
    if (slot.empty() || flags.empty()) return std::string("nothing written at first\n");
    chmod(run.Dir().c_str(), 0555);
    run.Click();
    run.Advance(100);
    std::string problems;
    if (run.State() != ExecState::CommandClickWait) problems += "the game did not go on\n";
    problems += Differs("boxes", run.Output(),
                        "[box] twd3 | 0.sav\xe3\x81\xab\xe6\x9b\xb8\xe3\x81\x8d\xe8\xbe"
                        "\xbc\xe3\x82\x81\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\n"
                        "[box] twd3 | global.sav\xe3\x81\xab\xe6\x9b\xb8\xe3\x81\x8d"
                        "\xe8\xbe\xbc\xe3\x82\x81\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\n");
    problems += Differs("0.sav", run.ReadRaw("0.sav"), slot);
    problems += Differs("global.sav", run.ReadRaw("global.sav"), flags);
    chmod(run.Dir().c_str(), 0755);
    return problems;
  });
}

TEST(SlotFiles, ReplacingKeepsTheFilesSpellingAndPermissionsAndLeavesNoTemporaryFile) {
  GameRun run({{"0.txt", "*START\nCLICK\n"}}, false);
  run.WriteRaw("3.SAV", "old");
  chmod((run.Dir() / "3.SAV").c_str(), 0640);
  GameFolder folder(run.Dir());
  ASSERT_TRUE(folder.Write("3.sav", Bytes("new")));
  EXPECT_EQ(run.ReadRaw("3.SAV"), "new");
  struct stat st {};
  ASSERT_EQ(stat((run.Dir() / "3.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(run.Dir())) ++files;
  EXPECT_EQ(files, 2);  // 0.txt and 3.SAV
  // A folder standing where the file would go: nothing is replaced and nothing is left behind.
  std::filesystem::create_directory(run.Dir() / "4.sav");
  EXPECT_FALSE(folder.Write("4.sav", Bytes("x")));
  files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(run.Dir())) ++files;
  EXPECT_EQ(files, 3);
}

// A game folder on read-only media (simulated: tests may run as root, whom permissions never stop).
TEST(SlotFiles, AGameFolderThatCannotBeWrittenSavesUnderTheDataHome) {
  GameRun run({{"0.txt", "*START\nSET 1\nSAVE 0\nSAVE 2\nCLICK\n"}}, false);
  const std::filesystem::path data = run.Dir() / "data";
  std::optional<test::ScopedEnv> dataHome(std::in_place, "XDG_DATA_HOME", data.string());
  run.WriteRaw("twd3.def", "\"My:Game");
  // Flags an earlier run kept there are the ones read, not the folder's own.
  const std::filesystem::path saves = data / "twd3" / (run.Dir().filename().string() + "-My_Game");
  std::filesystem::create_directories(saves);
  {
    std::FILE* f = std::fopen((saves / "global.sav").c_str(), "wb");
    std::fputs("0 0 7 ", f);
    std::fclose(f);
  }
  run.WriteRaw("global.sav", "0 0 5 ");
  run.Host().Folder().SetWritableProbe([](const std::filesystem::path&) { return false; });
  ASSERT_TRUE(run.Start());
  run.Advance(100);
  dataHome.reset();

  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  EXPECT_EQ(run.Engine().globalFlags.flags[2], 7);
  EXPECT_EQ(run.Engine().globalFlags.flags[1], 1);
  // The folder itself is untouched; the three files went to the data home, and the player was
  // told once.
  EXPECT_EQ(run.ReadRaw("global.sav"), "0 0 5 ");
  EXPECT_FALSE(std::filesystem::exists(run.Dir() / "0.sav"));
  EXPECT_TRUE(std::filesystem::exists(saves / "0.sav"));
  EXPECT_TRUE(std::filesystem::exists(saves / "2.sav"));
  const std::string output = run.Output();
  EXPECT_NE(output.find(saves.string()), std::string::npos) << output;
  EXPECT_EQ(output.find("[box]"), output.rfind("[box]")) << output;
  // The slot menu and LOAD find them there.
  EXPECT_TRUE(run.Host().Folder().Readable("0.sav"));
}

// A folder read-only by nature (a page's chosen files) saves in the same place without a word.
TEST(SlotFiles, AnExpectedFallbackSavesThereWithoutANotice) {
  GameRun run({{"0.txt", "*START\nSAVE 0\nCLICK\n"}}, false);
  const std::filesystem::path data = run.Dir() / "data";
  std::optional<test::ScopedEnv> dataHome(std::in_place, "XDG_DATA_HOME", data.string());
  run.Host().Folder().SetWritableProbe([](const std::filesystem::path&) { return false; });
  run.Host().Folder().SetFallbackExpected();
  ASSERT_TRUE(run.Start());
  run.Advance(100);
  dataHome.reset();

  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  EXPECT_FALSE(std::filesystem::exists(run.Dir() / "0.sav"));
  EXPECT_TRUE(std::filesystem::exists(data / "twd3" / run.Dir().filename() / "0.sav"));
  EXPECT_EQ(run.Output().find("[box]"), std::string::npos) << run.Output();
}

}  // namespace
}  // namespace twd3
