// The window's text outputs: speech through a stand-in speech-dispatcher, the clipboard.
#include <SDL.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/clipboard_text.h"
#include "platform/sdl/speech_out.h"
#include "platform/sdl/window_text.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

// The stand-in server, printing what it was asked as JSON lines.
struct StandIn {
  FILE* pipe = nullptr;
  fs::path socketPath;
  StandIn() {
    socketPath = fs::path(testing::TempDir()) / ("ssip-" + std::to_string(getpid()));
    const std::string script = std::string(TWD3_SOURCE_DIR) + "/tests/window/ssip_standin.py";
    pipe = popen((std::string(fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3") +
                  " " + script + " " + socketPath.string())
                     .c_str(),
                 "r");
  }
  std::string Next() {
    char line[4096];
    if (!pipe || !std::fgets(line, sizeof line, pipe)) return "(none)";
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  ~StandIn() {
    if (pipe) pclose(pipe);
    fs::remove(socketPath);
  }
};

TEST(SpeechOutTest, SpeaksTextChoicesAndBoxesInTheSettingsLanguageAndStopsOnAClick) {
  StandIn server;
  ASSERT_EQ(server.Next(), "[\"ready\"]");
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + server.socketPath.string()).c_str(), 1);
  PlayerSettings settings;
  settings.speechRate = -20;
  std::vector<std::string> warnings;
  {
    SpeechOut speech(settings, [&](const std::string& w) { warnings.push_back(w); });
    speech.Text("雪が降っていた。\n.静かに", "0.txt", 3);
    EXPECT_EQ(server.Next(), "[\"set\", \"language\", \"ja\"]");
    EXPECT_EQ(server.Next(), "[\"set\", \"rate\", \"-20\"]");
    EXPECT_EQ(server.Next(), "[\"say\", \"雪が降っていた。\\n.静かに\"]");
    speech.Choice({"行く", "帰る"});
    EXPECT_EQ(server.Next(), "[\"say\", \"行く\"]");
    EXPECT_EQ(server.Next(), "[\"say\", \"帰る\"]");
    speech.Caption("not spoken");
    speech.Chosen(1);
    EXPECT_EQ(server.Next(), "[\"cancel\"]");
    speech.Advanced();
    EXPECT_EQ(server.Next(), "[\"cancel\"]");
    speech.Box("終了しますか");
    EXPECT_EQ(server.Next(), "[\"say\", \"終了しますか\"]");
  }
  EXPECT_TRUE(warnings.empty());
  unsetenv("SPEECHD_ADDRESS");
}

TEST(SpeechOutTest, NoSpeechDispatcherIsOneWarningAndTheGameGoesOn) {
  setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/twd3-no-speech", 1);
  std::mutex mutex;
  std::condition_variable told;
  std::vector<std::string> warnings;
  {
    SpeechOut speech(PlayerSettings{}, [&](const std::string& w) {
      std::lock_guard<std::mutex> lock(mutex);
      warnings.push_back(w);
      told.notify_one();
    });
    speech.Text("一", "0.txt", 1);
    {
      std::unique_lock<std::mutex> lock(mutex);
      told.wait(lock, [&] { return !warnings.empty(); });
    }
    speech.Text("二", "0.txt", 2);
    speech.Box("三");
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("speech-dispatcher"), std::string::npos) << warnings[0];
  unsetenv("SPEECHD_ADDRESS");
}

TEST(WindowTextTest, NothingListensWhileAllIsOffAndSpeechFollowsTheSettings) {
  std::vector<std::string> warnings;
  auto warn = [&](const std::string& w) { warnings.push_back(w); };
  PlayerSettings settings;
  WindowText off(settings, warn);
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

  settings.copyText = true;
  EXPECT_NE(WindowText(settings, warn).Sink(), nullptr);
  // A file that cannot be written is a warning in the window, and the game goes on.
  settings = PlayerSettings{};
  settings.textOutPath = "/nonexistent-folder/t.jsonl";
  EXPECT_EQ(WindowText(settings, warn).Sink(), nullptr);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("cannot write"), std::string::npos) << warnings.back();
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
