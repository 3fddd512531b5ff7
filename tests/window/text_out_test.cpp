// The window's text outputs: speech through a stand-in speech-dispatcher, the clipboard.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/clipboard_text.h"
#include "platform/sdl/speech_out.h"
#include "platform/sdl/window_text.h"

extern char** environ;

namespace twd3 {
namespace {

namespace fs = std::filesystem;

// The stand-in server (ssip_standin.py), printing what it was asked as JSON lines; "end" on its
// standard input finishes the oldest message it is reading.
struct StandIn {
  pid_t pid = -1;
  FILE* out = nullptr;
  int in = -1;
  fs::path socketPath;
  explicit StandIn(std::vector<std::string> options = {}) {
    socketPath = fs::path(testing::TempDir()) / ("ssip-" + std::to_string(getpid()));
    std::vector<std::string> args = {
        fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
        std::string(TWD3_SOURCE_DIR) + "/tests/window/ssip_standin.py", socketPath.string()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    in = toChild[1];
    out = fdopen(fromChild[0], "r");
  }
  std::string Next() {
    char line[4096];
    if (!out || !std::fgets(line, sizeof line, out)) return "(none)";
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void End() { (void)!write(in, "end\n", 4); }
  std::string Address() const { return "unix_socket:" + socketPath.string(); }
  ~StandIn() {
    if (in >= 0) close(in);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (out) std::fclose(out);
    fs::remove(socketPath);
  }
};

// Warnings told from the speech thread, waited for.
struct Warnings {
  std::mutex mutex;
  std::condition_variable told;
  std::vector<std::string> lines;
  SpeechOut::Warn Sink() {
    return [this](const std::string& w) {
      std::lock_guard<std::mutex> lock(mutex);
      lines.push_back(w);
      told.notify_one();
    };
  }
  std::string First() {
    std::unique_lock<std::mutex> lock(mutex);
    told.wait(lock, [&] { return !lines.empty(); });
    return lines.front();
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines.size();
  }
};

// Until `done` holds, for a bounded while; whether it did.
template <typename F>
bool Eventually(F done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(SpeechOutTest, ListsGoAsOneMessageQueuedAndAClickHighlightOrRepeatCutsIn) {
  StandIn server;
  ASSERT_EQ(server.Next(), "[\"ready\"]");
  setenv("SPEECHD_ADDRESS", server.Address().c_str(), 1);
  PlayerSettings settings;
  settings.speechRate = -20;
  Warnings warnings;
  {
    SpeechOut speech(settings, warnings.Sink());
    speech.Text("雪が降っていた。\n.静かに", "0.txt", 3);
    EXPECT_EQ(server.Next(), "[\"set\", \"language\", \"ja\"]");
    EXPECT_EQ(server.Next(), "[\"set\", \"rate\", \"-20\"]");
    // "message" priority: the next text waits its turn rather than cutting this one off.
    EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"雪が降っていた。\\n.静かに\"]");
    speech.Choice({"行く", "帰る"});
    EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"行く\\n帰る\"]");
    speech.Highlighted("帰る");
    EXPECT_EQ(server.Next(), "[\"cancel\"]");
    EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"帰る\"]");
    // Again: what was read since the last click, the highlight left out.
    speech.Repeat();
    EXPECT_EQ(server.Next(), "[\"cancel\"]");
    EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"雪が降っていた。\\n.静かに\\n行く\\n帰る\"]");
    speech.Caption("not spoken");
    speech.Chosen(1);
    EXPECT_EQ(server.Next(), "[\"cancel\"]");
    speech.Repeat();  // nothing read since the click: nothing said
    speech.Menu({"ロード", "1 空き", "2 空き"});
    EXPECT_EQ(server.Next(), "[\"cancel\"]");
    EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"ロード\\n1 空き\\n2 空き\"]");
    speech.Advanced();
    EXPECT_EQ(server.Next(), "[\"cancel\"]");
    speech.Box("終了しますか");
    EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"終了しますか\"]");
  }
  EXPECT_EQ(server.Next(), "[\"quit\"]");
  EXPECT_EQ(warnings.Count(), 0u);
  unsetenv("SPEECHD_ADDRESS");
}

TEST(SpeechOutTest, SpeakingUntilTheServerSaysItFinishedOrACancel) {
  StandIn server;
  ASSERT_EQ(server.Next(), "[\"ready\"]");
  setenv("SPEECHD_ADDRESS", server.Address().c_str(), 1);
  Warnings warnings;
  SpeechOut speech(PlayerSettings{}, warnings.Sink());
  speech.Text("一", "0.txt", 1);
  speech.Text("二", "0.txt", 2);
  server.Next();
  server.Next();
  EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"一\"]");
  EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"二\"]");
  EXPECT_TRUE(speech.Speaking());
  server.End();
  // The second is still being read.
  speech.Box("三");
  EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"三\"]");
  EXPECT_TRUE(speech.Speaking());
  server.End();
  server.End();
  EXPECT_TRUE(Eventually([&] { return !speech.Speaking(); }));
  speech.Text("四", "0.txt", 4);
  EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"四\"]");
  EXPECT_TRUE(speech.Speaking());
  speech.Advanced();
  EXPECT_EQ(server.Next(), "[\"cancel\"]");
  EXPECT_TRUE(Eventually([&] { return !speech.Speaking(); }));
  EXPECT_EQ(warnings.Count(), 0u);
  unsetenv("SPEECHD_ADDRESS");
}

TEST(SpeechOutTest, AServerThatNeverAnswersHoldsUpNeitherTheGameNorTheEnd) {
  StandIn server({"--silent"});
  ASSERT_EQ(server.Next(), "[\"ready\"]");
  setenv("SPEECHD_ADDRESS", server.Address().c_str(), 1);
  {
    // Gone while its thread waits for the first answer.
    Warnings warnings;
    SpeechOut speech(PlayerSettings{}, warnings.Sink());
    speech.Text("一", "0.txt", 1);
    EXPECT_FALSE(speech.Speaking());
  }
  {
    // Left alone, the thread gives up by itself, says so once, and the rest is dropped.
    Warnings warnings;
    SpeechOut speech(PlayerSettings{}, warnings.Sink());
    speech.Text("一", "0.txt", 1);
    EXPECT_NE(warnings.First().find("did not answer"), std::string::npos) << warnings.First();
    speech.Text("二", "0.txt", 2);
    speech.Advanced();
    EXPECT_FALSE(speech.Speaking());
    EXPECT_EQ(warnings.Count(), 1u);
  }
  unsetenv("SPEECHD_ADDRESS");
}

TEST(SpeechOutTest, NoSpeechDispatcherIsOneWarningAndTheGameGoesOn) {
  setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/twd3-no-speech", 1);
  Warnings warnings;
  {
    SpeechOut speech(PlayerSettings{}, warnings.Sink());
    speech.Text("一", "0.txt", 1);
    EXPECT_NE(warnings.First().find("speech-dispatcher"), std::string::npos) << warnings.First();
    speech.Text("二", "0.txt", 2);
    speech.Box("三");
    EXPECT_FALSE(speech.Speaking());
  }
  EXPECT_EQ(warnings.Count(), 1u);
  unsetenv("SPEECHD_ADDRESS");
}

TEST(SpeechOutTest, KanjiAreReadInKanaForEspeakNgOrWhenAsked) {
  if (!fs::exists("/var/lib/mecab/dic/debian")) GTEST_SKIP() << "no MeCab dictionary";
  struct Case {
    const char* module;
    const char* kana;
    const char* said;
  } cases[] = {
      {"espeak-ng", "auto", "ユキガフッテイタ。\\nコンニチワ、twd3"},
      {"espeak-ng", "no", "雪が降っていた。\\nこんにちは、ｔｗｄ３"},
      {"standin", "auto", "雪が降っていた。\\nこんにちは、ｔｗｄ３"},
      {"standin", "yes", "ユキガフッテイタ。\\nコンニチワ、twd3"},
  };
  for (const Case& c : cases) {
    StandIn server({"--module", c.module});
    ASSERT_EQ(server.Next(), "[\"ready\"]");
    setenv("SPEECHD_ADDRESS", server.Address().c_str(), 1);
    PlayerSettings settings;
    settings.speechKana = c.kana;
    Warnings warnings;
    SpeechOut speech(settings, warnings.Sink());
    // As pronounced: the particle は as ワ, full-width letters plain.
    speech.Text("雪が降っていた。\nこんにちは、ｔｗｄ３", "0.txt", 1);
    server.Next();
    server.Next();
    EXPECT_EQ(server.Next(), std::string("[\"say\", \"message\", \"") + c.said + "\"]")
        << c.module << " " << c.kana;
    EXPECT_EQ(warnings.Count(), 0u);
  }
  unsetenv("SPEECHD_ADDRESS");
}

TEST(WindowTextTest, NothingListensWhileAllIsOffAndSpeechFollowsTheSettings) {
  Warnings speechWarnings;
  PlayerSettings settings;
  {
    WindowText off(settings, speechWarnings.Sink());
    EXPECT_EQ(off.Sink(), nullptr);
    // Switched on from the menu, then off again; no server to answer is no matter here.
    setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/twd3-no-speech", 1);
    settings.speak = true;
    off.Apply(settings);
    EXPECT_EQ(off.Sink(), &off);
    settings.speak = false;
    off.Apply(settings);
    EXPECT_EQ(off.Sink(), nullptr);
    unsetenv("SPEECHD_ADDRESS");
  }

  std::vector<std::string> warnings;
  auto warn = [&](const std::string& w) { warnings.push_back(w); };
  settings.copyText = true;
  EXPECT_NE(WindowText(settings, warn).Sink(), nullptr);
  // A file that cannot be written is a warning in the window, and the game goes on.
  settings = PlayerSettings{};
  settings.textOutPath = "/nonexistent-folder/t.jsonl";
  EXPECT_EQ(WindowText(settings, warn).Sink(), nullptr);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("cannot write"), std::string::npos) << warnings.back();
}

TEST(WindowTextTest, SwitchingSpeechSaysSoButTheStartIsQuiet) {
  StandIn server;
  ASSERT_EQ(server.Next(), "[\"ready\"]");
  setenv("SPEECHD_ADDRESS", server.Address().c_str(), 1);
  Warnings warnings;
  PlayerSettings settings;
  settings.speak = true;
  {
    WindowText text(settings, warnings.Sink());
    text.Text("一", "0.txt", 1);
    server.Next();
    server.Next();
    EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"一\"]");
    settings.speak = false;
    text.Apply(settings);
    EXPECT_EQ(server.Next(), "[\"cancel\"]");
    EXPECT_EQ(server.Next(), "[\"say\", \"message\", \"読み上げ オフ\"]");
    EXPECT_FALSE(text.Speaking());
    settings.speak = true;
    text.Apply(settings);
    // The one switched off goes; a new connection says it is on.
    std::vector<std::string> heard;
    for (int i = 0; i < 8 && (heard.empty() || heard.back().find("オン") == std::string::npos); ++i) {
      heard.push_back(server.Next());
    }
    EXPECT_EQ(heard.back(), "[\"say\", \"message\", \"読み上げ オン\"]");
    EXPECT_NE(std::find(heard.begin(), heard.end(), "[\"quit\"]"), heard.end());
    EXPECT_TRUE(text.Speaking());
  }
  EXPECT_EQ(warnings.Count(), 0u);
  unsetenv("SPEECHD_ADDRESS");
}

// Needs a display: run under Xvfb (the window_clipboard test does).
TEST(ClipboardTextTest, EachTextAndChoiceGoesOnTheClipboardAndThePrimarySelection) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  // The display's own clipboard and selection, not the stand-in of the driver other tests chose.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const std::optional<std::string> driver =
      chosen ? std::optional<std::string>(chosen) : std::nullopt;
  unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  auto expect = [](const char* text) {
    char* clipboard = SDL_GetClipboardText();
    char* primary = SDL_GetPrimarySelectionText();
    EXPECT_STREQ(clipboard, text);
    EXPECT_STREQ(primary, text);
    SDL_free(clipboard);
    SDL_free(primary);
  };
  ClipboardText clipboard;
  clipboard.Text("第３話「雪」\n扉を開けた。", "0.txt", 6);
  expect("第３話「雪」\n扉を開けた。");
  clipboard.Box("a box is not copied");
  clipboard.Caption("nor a caption");
  expect("第３話「雪」\n扉を開けた。");
  // A choice, as the title's two entries are too: its options one a line.
  clipboard.Choice({"行く", "帰る"});
  expect("行く\n帰る");
  SDL_Quit();
  if (driver) setenv("SDL_VIDEODRIVER", driver->c_str(), 1);
}

}  // namespace
}  // namespace twd3
