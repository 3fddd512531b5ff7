#include "platform/sdl/game_picker.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/menu.h"
#include "platform/sdl/folder_browser.h"
#include "platform/sdl/sdl_host.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

// The picker on SDL's dummy video driver: a real window and event queue, no display. The queue
// is filled before the picker's window opens, as the player's input would come after it.
class GamePickerTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  static void Drop(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = static_cast<char*>(SDL_malloc(path.size() + 1));
    std::memcpy(e.drop.file, path.c_str(), path.size() + 1);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
};

TEST_F(GamePickerTest, ADroppedFolderOrImageIsTheGameAndClosingChoosesNothing) {
  RecentGames recent;
  PickerOptions options;
  Drop("/games/夏/disc.cue");
  std::string error;
  EXPECT_EQ(PickGame(recent, options, &error), fs::path("/games/夏/disc.cue"));
  EXPECT_EQ(error, "");

  Quit();
  EXPECT_EQ(PickGame(recent, options, &error), std::nullopt);
  EXPECT_EQ(error, "");  // the player closed it: nothing went wrong
}

TEST_F(GamePickerTest, AnErrorBoxHoldsDropsOffUntilItIsAnswered) {
  RecentGames recent;
  PickerOptions options;
  options.errorJa = "ゲームを開けませんでした。";
  options.errorEn = "no game folder or disc image /missing";
  Drop("/games/a");  // not taken: the box is up
  Quit();
  std::string error;
  EXPECT_EQ(PickGame(recent, options, &error), std::nullopt);
}

// A game that says yes or no to closing, as the player answers its question.
struct ClosingGame : HostEvents {
  SdlHost* host = nullptr;
  bool yes = false;
  int closes = 0;
  void OnTimer(int) override { host->DestroyWindow(); }
  bool OnIdle() override { return false; }
  void OnPaint() override {}
  void OnMouseMove(int, int) override {}
  void OnLButtonUp(int, int) override {}
  void OnRButtonDown(int, int) override {}
  void OnRButtonUp(int, int) override {}
  void OnKeyDown(int) override {}
  void OnCommand(int) override {}
  void OnClose() override {
    ++closes;
    if (yes)
      host->DestroyWindow();
    else
      host->SetTimer(1, 1);  // plays on; the test ends it after the drop was weighed
  }
  void OnKillFocus() override {}
};

TEST_F(GamePickerTest, AGameDroppedOnAPlayingWindowOpensOnceTheGameClosedForIt) {
  static const AppMenu menu(true);
  for (bool yes : {true, false}) {
    std::string error;
    std::unique_ptr<SdlHost> host = SdlHost::Create(fs::temp_directory_path(), {}, &error);
    ASSERT_TRUE(host) << error;
    host->CreateWindow("test", menu.Model());
    ClosingGame game;
    game.host = host.get();
    game.yes = yes;
    Drop("/games/next.cue");
    host->Run(game);
    EXPECT_EQ(game.closes, 1);
    EXPECT_EQ(host->TakeDroppedGame(),
              yes ? std::optional<fs::path>("/games/next.cue") : std::nullopt);
  }
}

TEST(FolderBrowser, ListsFoldersThenImagesAndFallsBackToAFolderThatExists) {
  const fs::path root = fs::path(::testing::TempDir()) / "browse";
  fs::create_directories(root / "b-game");
  fs::create_directories(root / "a-game");
  fs::create_directories(root / ".hidden");
  for (const char* file : {"z.cue", "y.ISO", "notes.txt", "0.txt", ".dot.cue"})
    std::ofstream(root / file) << "x";

  FolderBrowser browser;
  browser.Open(root / "gone" / "deeper");
  EXPECT_EQ(browser.folder, root);
  ASSERT_EQ(browser.entries.size(), 2u);
  EXPECT_EQ(browser.entries[0].name, "a-game");
  EXPECT_EQ(browser.entries[1].name, "b-game");

  browser.imagesToo = true;
  browser.Open(root);
  ASSERT_EQ(browser.entries.size(), 4u);
  EXPECT_EQ(browser.entries[2].name, "y.ISO");
  EXPECT_FALSE(browser.entries[2].folder);
  EXPECT_EQ(browser.entries[3].name, "z.cue");

  browser.Open(root / "a-game");
  browser.Up();
  EXPECT_EQ(browser.folder, root);
  browser.Open("/");
  browser.Up();
  EXPECT_EQ(browser.folder, fs::path("/"));
}

}  // namespace
}  // namespace twd3
