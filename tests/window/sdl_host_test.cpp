#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/menu.h"

namespace twd3 {
namespace {

// The menu as the program has it, with or without the file popup.
const MenuModel& TheMenu(bool withFilePopup = true) {
  static const AppMenu with(true);
  static const AppMenu without(false);
  return (withFilePopup ? with : without).Model();
}

struct Recorder;

// The host on SDL's dummy video driver: real windows, renderer and event queue, no display.
class SdlHostTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    host_ = SdlHost::Create(std::filesystem::temp_directory_path(), {}, &error);
    ASSERT_TRUE(host_) << error;
  }
  void TearDown() override { host_.reset(); }

  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  static void PushButton(bool down, uint8_t button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  static void PushKey(SDL_Keycode key, bool repeat = false, uint16_t mod = KMOD_NONE,
                      bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    Push(e);
  }

  // Timers come after everything else, so a tick ends the run once the queue is empty.
  void EndAfterTheQueue(Recorder& app);

  // The pixel last presented at window point (x, y), as "r,g,b".
  static std::string PixelAt(int x, int y) {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    SDL_Surface* surface = window == nullptr ? nullptr : SDL_GetWindowSurface(window);
    if (surface == nullptr || x >= surface->w || y >= surface->h) return "none";
    Uint32 v = 0;
    std::memcpy(&v,
                static_cast<uint8_t*>(surface->pixels) + y * surface->pitch +
                    x * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(v, surface->format, &r, &g, &b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
  }

  std::unique_ptr<SdlHost> host_;
};

// Records what the engine is told; each handler may be given behaviour.
struct Recorder : HostEvents {
  std::vector<std::string> log;
  int idles = 0;
  std::function<void(int)> onTimer;
  std::function<bool()> onIdle;
  std::function<void()> onClose;

  void OnTimer(int id) override {
    log.push_back("timer " + std::to_string(id));
    if (onTimer) onTimer(id);
  }
  bool OnIdle() override {
    ++idles;
    if (!log.empty() && log.back() != "idle") log.push_back("idle");
    return onIdle ? onIdle() : false;
  }
  void OnPaint() override { log.push_back("paint"); }
  void OnMouseMove(int x, int y) override { Add("move", x, y); }
  void OnLButtonUp(int x, int y) override { Add("lup", x, y); }
  void OnRButtonDown(int x, int y) override { Add("rdown", x, y); }
  void OnRButtonUp(int x, int y) override { Add("rup", x, y); }
  void OnKeyDown(int key) override { log.push_back("key " + std::to_string(key)); }
  void OnCommand(int id) override { log.push_back("command " + std::to_string(id)); }
  void OnClose() override {
    log.push_back("close");
    if (onClose) onClose();
  }
  void OnKillFocus() override {}
  void OnMouseWheel(int notches) override { log.push_back("wheel " + std::to_string(notches)); }
  std::function<void(PadButton, bool)> onPad;
  void OnPadButton(PadButton button, bool down) override {
    log.push_back("pad " + std::to_string(static_cast<int>(button)) + (down ? " down" : " up"));
    if (onPad) onPad(button, down);
  }

  void Add(const char* what, int x, int y) {
    log.push_back(std::string(what) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  // The log without the idle markers.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const std::string& s : log) {
      if (s != "idle") out.push_back(s);
    }
    return out;
  }
};

void SdlHostTest::EndAfterTheQueue(Recorder& app) {
  app.onTimer = [this](int) { host_->DestroyWindow(); };
  host_->SetTimer(1, 30);
}

using Lines = std::vector<std::string>;

TEST_F(SdlHostTest, DeliversPostedMessagesThenInputThenPaintThenTimers) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  PushButton(true, SDL_BUTTON_LEFT, 100, 150);
  PushButton(false, SDL_BUTTON_LEFT, 100, 150);
  host_->PostCommand(kCmdVersion);
  host_->PostClose();
  host_->RequestRepaint();
  host_->SetTimer(1, 10);
  app.onTimer = [&](int) { host_->DestroyWindow(); };
  host_->Run(app);
  EXPECT_EQ(app.Events(), (Lines{"command 40002", "close", "lup 100 130", "paint", "timer 1"}));
}

TEST_F(SdlHostTest, RunsTheIdleHookAfterEveryTimerTick) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  int ticks = 0;
  app.onTimer = [&](int) {
    if (++ticks == 5) host_->DestroyWindow();
  };
  host_->SetTimer(1, 10);
  uint32_t start = host_->NowMs();
  host_->Run(app);
  EXPECT_GE(host_->NowMs() - start, 50u);
  std::vector<std::string> timersAndIdles;
  for (const std::string& s : app.log) {
    if (s == "timer 1" || s == "idle") timersAndIdles.push_back(s);
  }
  ASSERT_GE(timersAndIdles.size(), 9u);
  for (size_t i = 1; i < timersAndIdles.size(); ++i) {
    EXPECT_FALSE(timersAndIdles[i] == "timer 1" && timersAndIdles[i - 1] == "timer 1") << i;
  }
}

TEST_F(SdlHostTest, AnIdleHookThatAlwaysWantsMoreDoesNotStarveTheTimers) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  app.onIdle = [] { return true; };
  int ticks = 0;
  app.onTimer = [&](int) {
    if (++ticks == 3) host_->DestroyWindow();
  };
  host_->SetTimer(1, 10);
  host_->Run(app);
  EXPECT_EQ(ticks, 3);
}

TEST_F(SdlHostTest, RoutesTheMouseToThePictureAndKeepsTheMenuBarsOwn) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  // The bar is 20 pixels high; the picture starts below it.
  PushMotion(50, 70);
  PushButton(true, SDL_BUTTON_RIGHT, 10, 30);
  PushButton(false, SDL_BUTTON_RIGHT, 12, 35);
  PushMotion(635, 5);
  PushButton(true, SDL_BUTTON_LEFT, 635, 5);
  PushButton(false, SDL_BUTTON_LEFT, 635, 5);
  PushButton(true, SDL_BUTTON_LEFT, 639, 499);
  PushButton(false, SDL_BUTTON_LEFT, 639, 499);
  PushButton(true, SDL_BUTTON_MIDDLE, 50, 70);
  EndAfterTheQueue(app);
  host_->Run(app);
  EXPECT_EQ(app.Events(),
            (Lines{"move 50 50", "rdown 10 10", "rup 12 15", "lup 639 479", "timer 1"}));
}

TEST_F(SdlHostTest, TranslatesKeysAndRepeatsHeldOnes) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  PushKey(SDLK_SPACE);
  PushKey(SDLK_SPACE, true);
  PushKey(SDLK_RETURN);
  PushKey(SDLK_KP_ENTER);
  PushKey(SDLK_BACKSPACE);
  PushKey(SDLK_ESCAPE);
  PushKey(SDLK_a);
  PushKey(SDLK_7);
  PushKey(SDLK_RETURN, false, KMOD_LALT);  // full screen, as F11
  PushKey(SDLK_F11);
  PushKey(SDLK_F11, true);  // held, it does not flicker
  PushKey(SDLK_PAGEUP);
  PushKey(SDLK_PAGEDOWN);
  PushKey(SDLK_TAB, false, KMOD_LALT);  // the window system's
  PushKey(SDLK_TAB);                    // not a key the engine knows
  PushKey(SDLK_F5);
  PushKey(SDLK_F9);
  PushKey(SDLK_UP);
  PushKey(SDLK_RIGHT);
  EndAfterTheQueue(app);
  host_->Run(app);
  EXPECT_EQ(app.Events(), (Lines{"key 32", "key 32", "key 13", "key 13", "key 8", "key 27",
                                 "key 65", "key 55", "command 40001", "command 40001", "key 33",
                                 "key 34", "key 116", "key 120", "key 38", "key 39", "timer 1"}));
}

// F10, or Alt alone, opens the bar's first popup; Down and Enter choose its second entry (Save).
// Full screen hides the bar, and the keyboard still reaches it.
TEST_F(SdlHostTest, TheKeyboardOpensTheMenuInAWindowAndInFullScreen) {
  struct Case {
    const char* name;
    bool fullScreen;
    std::vector<std::pair<SDL_Keycode, bool>> keys;  // key, down
    Lines expected;
  };
  const Case cases[] = {
      {"F10 in a window", false, {{SDLK_F10, true}, {SDLK_F10, false}}, {"command 40035"}},
      {"F10 in full screen", true, {{SDLK_F10, true}, {SDLK_F10, false}}, {"command 40035"}},
      {"Alt alone in full screen",
       true,
       {{SDLK_LALT, true}, {SDLK_LALT, false}},
       {"command 40035"}},
      {"Alt alone in a window", false, {{SDLK_RALT, true}, {SDLK_RALT, false}}, {"command 40035"}},
      // Alt with another key is a combination; Enter then goes to the game.
      {"Alt with a key",
       true,
       {{SDLK_LALT, true}, {SDLK_a, true}, {SDLK_a, false}, {SDLK_LALT, false}},
       {"key 40", "key 13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.reset();
    SetUp();
    host_->CreateWindow("test", TheMenu());
    if (c.fullScreen) {
      host_->SetFullScreen(true);
      host_->AttachMenu(false);
    }
    Recorder app;
    int ticks = 0;
    app.onTimer = [&](int) {
      ++ticks;
      if (ticks == 1) {
        for (auto [key, down] : c.keys) {
          PushKey(key, false, key == SDLK_a ? KMOD_LALT : KMOD_NONE, down);
        }
      } else if (ticks == 4) {
        PushKey(SDLK_DOWN);
      } else if (ticks == 6) {
        PushKey(SDLK_DOWN, false, KMOD_NONE, false);
      } else if (ticks == 8) {
        PushKey(SDLK_RETURN);
      } else if (ticks == 10) {
        PushKey(SDLK_RETURN, false, KMOD_NONE, false);
      } else if (ticks == 16) {
        host_->DestroyWindow();
      }
    };
    host_->SetTimer(1, 20);
    host_->Run(app);
    Lines seen;
    for (const std::string& s : app.Events()) {
      if (s != "timer 1" && s != "paint") seen.push_back(s);
    }
    EXPECT_EQ(seen, c.expected);
  }
}

// SDL's virtual game controller, plugged in while the window runs and pulled out again: its
// buttons reach the game; Start opens the menu, which then takes the d-pad and A as the arrows
// and Enter (Down, A: the file popup's second entry, Save).
TEST_F(SdlHostTest, AGamepadPluggedInPlaysAndWalksTheMenu) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  app.onPad = [this](PadButton button, bool down) {
    if (button == PadButton::kStart && down) host_->OpenMenuBar();
  };
  int device = -1;
  SDL_Joystick* stick = nullptr;
  int ticks = 0;
  std::vector<int> counts;
  auto set = [&](SDL_GameControllerButton button, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, button, down ? 1 : 0), 0) << SDL_GetError();
  };
  const std::vector<std::pair<SDL_GameControllerButton, bool>> presses = {
      {SDL_CONTROLLER_BUTTON_A, true},
      {SDL_CONTROLLER_BUTTON_A, false},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false},
      {SDL_CONTROLLER_BUTTON_START, true},
      {SDL_CONTROLLER_BUTTON_START, false},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, true},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, false},
      {SDL_CONTROLLER_BUTTON_A, true},
      {SDL_CONTROLLER_BUTTON_A, false},
  };
  app.onTimer = [&](int) {
    ++ticks;
    if (ticks == 1) {
      // The dummy driver's window never has the focus that a player's window has.
      SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
      device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
      ASSERT_GE(device, 0) << SDL_GetError();
      stick = SDL_JoystickOpen(device);
      ASSERT_NE(stick, nullptr) << SDL_GetError();
    } else if (ticks == 3) {
      counts.push_back(host_->GamepadCount());
    } else if (ticks >= 4 && ticks < 4 + 2 * static_cast<int>(presses.size()) && ticks % 2 == 0) {
      const auto& [button, down] = presses[static_cast<size_t>(ticks - 4) / 2];
      set(button, down);
    } else if (ticks == 30) {
      SDL_JoystickClose(stick);
      SDL_JoystickDetachVirtual(device);
    } else if (ticks == 33) {
      counts.push_back(host_->GamepadCount());
      host_->DestroyWindow();
    }
  };
  host_->SetTimer(1, 20);
  host_->Run(app);
  EXPECT_EQ(counts, (std::vector<int>{1, 0}));
  Lines seen;
  for (const std::string& s : app.Events()) {
    if (s != "timer 1" && s != "paint") seen.push_back(s);
  }
  EXPECT_EQ(seen, (Lines{"pad 0 down", "pad 0 up", "pad 7 down", "pad 7 up", "pad 4 down",
                         "pad 4 up", "command 40035"}));
}

// Left from the bar's first popup goes round to the last one, the player's settings, whose first
// entry is auto mode.
TEST_F(SdlHostTest, LeftFromTheFirstPopupWrapsToTheLast) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  int ticks = 0;
  app.onTimer = [&](int) {
    ++ticks;
    if (ticks == 1) {
      PushKey(SDLK_F10);
      PushKey(SDLK_F10, false, KMOD_NONE, false);
    } else if (ticks == 4) {
      PushKey(SDLK_LEFT);
    } else if (ticks == 6) {
      PushKey(SDLK_LEFT, false, KMOD_NONE, false);
    } else if (ticks == 8) {
      PushKey(SDLK_RETURN);
    } else if (ticks == 10) {
      PushKey(SDLK_RETURN, false, KMOD_NONE, false);
    } else if (ticks == 16) {
      host_->DestroyWindow();
    }
  };
  host_->SetTimer(1, 20);
  host_->Run(app);
  Lines seen;
  for (const std::string& s : app.Events()) {
    if (s != "timer 1" && s != "paint") seen.push_back(s);
  }
  EXPECT_EQ(seen, (Lines{"command 40038"}));
}

// The first Enter after F10 takes the popup's first entry (Load), with no arrow before it.
TEST_F(SdlHostTest, F10ThenEnterTakesTheFirstEntry) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  int ticks = 0;
  app.onTimer = [&](int) {
    ++ticks;
    if (ticks == 1) {
      PushKey(SDLK_F10);
      PushKey(SDLK_F10, false, KMOD_NONE, false);
    } else if (ticks == 4) {
      PushKey(SDLK_RETURN);
    } else if (ticks == 6) {
      PushKey(SDLK_RETURN, false, KMOD_NONE, false);
    } else if (ticks == 12) {
      host_->DestroyWindow();
    }
  };
  host_->SetTimer(1, 20);
  host_->Run(app);
  Lines seen;
  for (const std::string& s : app.Events()) {
    if (s != "timer 1" && s != "paint") seen.push_back(s);
  }
  EXPECT_EQ(seen, (Lines{"command 40034"}));
}

// F10 then the arrows reach every entry of the bar, the popups and the entries on the bar itself
// alike (Right past ファイル: サイズ変更, 次の選択肢まで進む, 最初から, バージョン情報, 終了, then
// 設定, which opens as the walk reaches it); Enter or Space takes the one highlighted. Left goes
// round from the first to the last, Right from the last to the first.
TEST_F(SdlHostTest, TheKeyboardWalksEveryEntryOfTheBar) {
  struct Case {
    int rights;
    std::vector<SDL_Keycode> then;
    int expected;
  };
  const Case cases[] = {
      {0, {SDLK_RETURN}, kCmdLoad},         {1, {SDLK_RETURN}, kCmdFullScreen},
      {2, {SDLK_SPACE}, kCmdSkip},          {3, {SDLK_RETURN}, kCmdRestart},
      {4, {SDLK_RETURN}, kCmdVersion},      {5, {SDLK_RETURN}, kCmdExit},
      {6, {SDLK_RETURN}, kCmdAutoMode},     {6, {SDLK_SPACE}, kCmdAutoMode},
      {-1, {SDLK_RETURN}, kCmdAutoMode},    {-2, {SDLK_RETURN}, kCmdExit},
      {7, {SDLK_DOWN, SDLK_RETURN}, kCmdSave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rights) + " rights");
    host_.reset();
    SetUp();
    host_->CreateWindow("test", TheMenu());
    Recorder app;
    std::vector<std::pair<SDL_Keycode, bool>> keys = {{SDLK_F10, true}, {SDLK_F10, false}};
    for (int i = 0; i < std::abs(c.rights); ++i) {
      const SDL_Keycode arrow = c.rights > 0 ? SDLK_RIGHT : SDLK_LEFT;
      keys.push_back({arrow, true});
      keys.push_back({arrow, false});
    }
    for (SDL_Keycode k : c.then) {
      keys.push_back({k, true});
      keys.push_back({k, false});
    }
    int ticks = 0;
    app.onTimer = [&](int) {
      ++ticks;
      const size_t at = static_cast<size_t>(ticks / 2);
      if (ticks % 2 == 0 && at >= 1 && at - 1 < keys.size()) {
        PushKey(keys[at - 1].first, false, KMOD_NONE, keys[at - 1].second);
      } else if (at > keys.size() + 4) {
        host_->DestroyWindow();
      }
    };
    host_->SetTimer(1, 20);
    host_->Run(app);
    Lines seen;
    for (const std::string& s : app.Events()) {
      if (s != "timer 1" && s != "paint") seen.push_back(s);
    }
    EXPECT_EQ(seen, (Lines{"command " + std::to_string(c.expected)}));
  }
}

TEST_F(SdlHostTest, TheWheelTurnsInNotchesTheWayThePlayerMeans) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  for (auto [y, direction] : {std::pair{1, SDL_MOUSEWHEEL_NORMAL},
                              {-2, SDL_MOUSEWHEEL_NORMAL},
                              {1, SDL_MOUSEWHEEL_FLIPPED},
                              {0, SDL_MOUSEWHEEL_NORMAL}}) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = direction;
    Push(e);
  }
  EndAfterTheQueue(app);
  host_->Run(app);
  EXPECT_EQ(app.Events(), (Lines{"wheel 1", "wheel -2", "wheel -1", "timer 1"}));
}

TEST_F(SdlHostTest, AQuestionKeepsTheTimersGoingButSwallowsInput) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  int blinks = 0;
  bool answer = true;
  app.onTimer = [&](int id) {
    if (id == 5) {
      if (++blinks == 3) PushKey(SDLK_n);
      return;
    }
    host_->KillTimer(1);
    host_->SetTimer(5, 10);
    PushButton(true, SDL_BUTTON_LEFT, 100, 100);
    PushButton(false, SDL_BUTTON_LEFT, 100, 100);
    PushKey(SDLK_SPACE, true);  // a key held from before does not answer
    testing::internal::CaptureStderr();
    answer = host_->AskYesNo("twd3", "終了しますか\\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[ask] twd3 | 終了しますか\\\\n -> no\n"), std::string::npos) << err;
    host_->DestroyWindow();
  };
  host_->SetTimer(1, 10);
  host_->Run(app);
  EXPECT_FALSE(answer);
  EXPECT_EQ(blinks, 3);
  EXPECT_EQ(app.Events(), (Lines{"timer 1", "timer 5", "timer 5", "timer 5"}));
}

TEST_F(SdlHostTest, ABoxBeforeTheWindowGetsAWindowOfItsOwn) {
  PushKey(SDLK_RETURN);
  testing::internal::CaptureStderr();
  host_->MessageBox("twd3", "同時に二つ実行しないでください");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[box] twd3 | 同時に二つ実行しないでください\n");
  PushKey(SDLK_y);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(host_->AskYesNo("cap", "a\rb"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ask] cap | a\\rb -> yes\n");
}

TEST_F(SdlHostTest, SleepWaitsWithoutDeliveringAnything) {
  // One long sleep, and the CD fade's run of short ones (which also keeps presenting).
  for (int slices : {1, 12}) {
    SCOPED_TRACE(slices);
    if (slices > 1) SetUp();
    host_->CreateWindow("test", TheMenu());
    Recorder app;
    uint32_t slept = 0;
    app.onTimer = [&](int) {
      host_->KillTimer(1);
      PushButton(false, SDL_BUTTON_LEFT, 5, 25);
      host_->PostCommand(kCmdSkip);
      uint32_t start = host_->NowMs();
      for (int i = 0; i < slices; ++i) host_->Sleep(120 / slices);
      slept = host_->NowMs() - start;
      app.log.push_back("woke");
      host_->PostClose();
    };
    app.onClose = [&] { EndAfterTheQueue(app); };
    host_->SetTimer(1, 10);
    host_->Run(app);
    EXPECT_GE(slept, 120u);
    EXPECT_EQ(app.Events(),
              (Lines{"timer 1", "woke", "command 40037", "close", "lup 5 5", "timer 1"}));
    TearDown();
  }
}

TEST_F(SdlHostTest, ShowsTheClientPictureRightSideUpInScreenColours) {
  host_->CreateWindow("test", TheMenu());
  ClientFrame& frame = host_->Client();
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = frame.Row(y) + x * 3;
    p[0] = b;
    p[1] = g;
    p[2] = r;
  };
  put(0, 0, 10, 20, 30);
  put(639, 479, 200, 100, 50);
  put(320, 240, 255, 0, 0);
  SDL_Delay(20);  // past the presentation pacing, so this shows at once
  host_->ShowClient({0, 0, 640, 480});

  EXPECT_EQ(PixelAt(0, 20), "10,20,30");
  EXPECT_EQ(PixelAt(639, 499), "200,100,50");
  EXPECT_EQ(PixelAt(320, 260), "255,0,0");
  EXPECT_EQ(PixelAt(1, 21), "0,0,0");
  EXPECT_NE(PixelAt(635, 10), "0,0,0");  // the menu bar
  EXPECT_EQ(PixelAt(640, 0), "none");    // the window is 640x500
  EXPECT_EQ(PixelAt(0, 500), "none");
}

TEST_F(SdlHostTest, EveryStepOfATransitionReachesTheScreen) {
  // Steps drawn far faster than the display refreshes, as a crossfade's are: each is on the
  // window when ShowFrame returns, none replaced before it was seen.
  host_->CreateWindow("test", MenuModel{});
  ClientFrame& frame = host_->Client();
  const uint32_t start = host_->NowMs();
  for (int step = 0; step < 8; ++step) {
    const uint8_t level = static_cast<uint8_t>(30 * step);
    for (int y = 0; y < ClientFrame::kHeight; ++y) std::fill_n(frame.Row(y), 640 * 3, level);
    host_->ShowFrame({0, 0, 640, 480});
    const std::string grey = std::to_string(level);
    EXPECT_EQ(PixelAt(320, 260), grey + "," + grey + "," + grey) << "step " << step;
  }
  // One frame of the display apiece (at most 500 a second), so the eight took some time.
  EXPECT_GE(host_->NowMs() - start, 7u * 2u);
}

TEST_F(SdlHostTest, TheMarkOfSkippingLiesOverThePictureNotInIt) {
  host_->CreateWindow("test", MenuModel{});
  ClientFrame& frame = host_->Client();
  for (int y = 0; y < ClientFrame::kHeight; ++y) std::fill_n(frame.Row(y), 640 * 3, 40);
  // The mark's box at the top right, below the menu bar (20 rows here).
  auto markShown = [&] {
    int lit = 0;
    for (int x = 400; x < 632; x += 4) lit += PixelAt(x, 20 + 20) != "40,40,40";
    return lit > 10;
  };
  SDL_Delay(20);
  host_->ShowFrame({0, 0, 640, 480});
  EXPECT_FALSE(markShown());
  host_->ShowSkipping(true);
  host_->ShowFrame({0, 0, 640, 480});
  host_->ShowFrame({0, 0, 640, 480});
  EXPECT_TRUE(markShown());
  // The game's picture holds none of it.
  for (int y = 0; y < 60; ++y) {
    EXPECT_TRUE(
        std::all_of(frame.Row(y), frame.Row(y) + 640 * 3, [](uint8_t v) { return v == 40; }))
        << "row " << y;
  }
  host_->ShowSkipping(false);
  host_->ShowFrame({0, 0, 640, 480});
  EXPECT_FALSE(markShown());
}

// Every tick sleeps through the host for longer than the timer's period, as a long text line
// does, so a timer is always due again; what arrives meanwhile must still get its turn.
TEST_F(SdlHostTest, TimersThatOutlastTheirPeriodDoNotStarveTheLoop) {
  struct Case {
    const char* name;
    std::function<void(SdlHost&)> arrive;
    std::string expected;
  };
  const Case cases[] = {
      {"click", [](SdlHost&) { PushButton(false, SDL_BUTTON_LEFT, 100, 150); }, "lup 100 130"},
      {"key", [](SdlHost&) { PushKey(SDLK_SPACE); }, "key 32"},
      {"close box",
       [](SdlHost&) {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_CLOSE;
         Push(e);
       },
       "close"},
      {"repaint", [](SdlHost& host) { host.RequestRepaint(); }, "paint"},
      // The bar's controls need frames of their own to see the press and the release.
      {"menu bar",
       [](SdlHost&) {
         PushMotion(30, 10);
         PushButton(true, SDL_BUTTON_LEFT, 30, 10);
         PushButton(false, SDL_BUTTON_LEFT, 30, 10);
       },
       "command " + std::to_string(kCmdFullScreen)},
  };
  constexpr int kArriveAt = 2;
  constexpr int kMaxTicks = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_->CreateWindow("test", TheMenu(false));
    Recorder app;
    int ticks = 0;
    bool delivered = false;
    int deliveredAt = 0;
    app.onTimer = [&](int) {
      host_->Sleep(25);
      ++ticks;
      if (ticks == kArriveAt) c.arrive(*host_);
      if (!delivered) {
        std::vector<std::string> events = app.Events();
        delivered = std::find(events.begin(), events.end(), c.expected) != events.end();
        deliveredAt = ticks;
      }
      if (delivered || ticks == kMaxTicks) host_->DestroyWindow();
    };
    host_->SetTimer(1, 10);
    host_->Run(app);
    EXPECT_TRUE(delivered);
    EXPECT_LE(deliveredAt, kArriveAt + 4);
  }
}

// The same under a box: the engine's repaint and the box's own frames keep coming.
TEST_F(SdlHostTest, TimersThatOutlastTheirPeriodDoNotStarveABox) {
  host_->CreateWindow("test", TheMenu());
  Recorder app;
  constexpr int kMaxTicks = 12;
  bool inBox = false;
  int ticksInBox = 0;
  bool painted = false;
  bool boxShown = false;
  app.onTimer = [&](int) {
    host_->Sleep(25);
    if (!inBox) {
      inBox = true;
      host_->RequestRepaint();
      host_->MessageBox("twd3", "テスト");
      host_->DestroyWindow();
      return;
    }
    ++ticksInBox;
    std::vector<std::string> events = app.Events();
    painted = painted || std::find(events.begin(), events.end(), "paint") != events.end();
    // The picture is black; the box is drawn light over its middle.
    boxShown = boxShown || PixelAt(320, 250) != "0,0,0";
    if ((painted && boxShown) || ticksInBox == kMaxTicks) PushKey(SDLK_RETURN);
  };
  host_->SetTimer(1, 10);
  testing::internal::CaptureStderr();
  host_->Run(app);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(painted);
  EXPECT_TRUE(boxShown);
  EXPECT_LT(ticksInBox, 6);
}

// Without a display SDL would fall back to a driver that shows nothing: the host is not made, and
// the reason is short. A driver the user chose is used as asked.
TEST(SdlHostStart, WithoutADisplayNothingStartsUnlessTheDriverWasChosen) {
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    unsetenv(name);
  }
  std::string error;
  std::unique_ptr<SdlHost> host =
      SdlHost::Create(std::filesystem::temp_directory_path(), {}, &error);
  EXPECT_FALSE(host);
  EXPECT_EQ(error, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  // A display named but not there (unless SDL can draw on this machine's console).
  setenv("DISPLAY", ":4711", 1);
  host = SdlHost::Create(std::filesystem::temp_directory_path(), {}, &error);
  if (!host) {
    EXPECT_EQ(error, "no display (DISPLAY=:4711 cannot be opened)");
  }
  host.reset();
  unsetenv("DISPLAY");
  for (const char* driver : {"offscreen", "dummy"}) {
    setenv("SDL_VIDEODRIVER", driver, 1);
    host = SdlHost::Create(std::filesystem::temp_directory_path(), {}, &error);
    ASSERT_TRUE(host) << driver << ": " << error;
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), driver);
    host.reset();
  }
  unsetenv("SDL_VIDEODRIVER");
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace
}  // namespace twd3

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWD3_WINDOW_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TWD3_WINDOW_LEAK_CHECKED)
// fontconfig keeps a little of its configuration until exit (the menu font is found through it),
// and so does the D-Bus library SDL talks to the desktop through. Weak, so that the engine's own
// copy of this list wins where both are linked.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:__vasprintf_internal\n";
}
#endif
