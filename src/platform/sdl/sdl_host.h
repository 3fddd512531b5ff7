#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/instance_lock.h"
#include "platform/common/timer_table.h"
#include "platform/host.h"
#include "platform/setting_table.h"
#include "platform/sdl/layout.h"
#include "platform/sdl/sdl_media.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

namespace twd3 {

class Ui;
struct Dialog;

// The real host: one SDL window with a renderer, the client picture on a streaming texture,
// the menu bar and dialogs drawn with Dear ImGui, and the engine's message loop with its timers
// and idle hook on the main thread.
class Gamepads;

class SdlHost final : public Host, public HostClock, public HostWindow {
 public:
  struct Options {
    int scale = 1;  // whole-number zoom of the window-mode picture; 0: the largest that fits
    PlayerSettings settings;             // with the command line's for this run
    std::filesystem::path settingsPath;  // where SaveSettings keeps them; empty: nowhere
    // Settings the command line chose for this run (--smooth-text …), and the values settings.ini
    // had for them: those are kept unless the player changes the setting meanwhile.
    std::vector<const SettingRow*> forThisRun;
    PlayerSettings fileSettings;
    // The disc image the game is on (platform/disc_game); the game folder path then names it.
    std::shared_ptr<const DiscGame> disc;
  };

  // Starts SDL's video; nullptr with a reason when there is no display to work with ("no display
  // (…)" when SDL found only a driver that shows nothing and the user did not choose it).
  static std::unique_ptr<SdlHost> Create(std::filesystem::path gameDir, const Options& options,
                                         std::string* error);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // The message loop: delivers events to `events` until the engine destroys the window.
  void Run(HostEvents& events);

  HostClock& Clock() override { return *this; }
  HostWindow& Window() override { return *this; }
  GameFolder& Folder() override { return folder_; }
  MediaDevice& Media() override { return media_; }
  bool AcquireInstanceLock() override;
  PlayerSettings& Settings() override { return options_.settings; }
  void SaveSettings() override;
  // Told whenever the player changed the settings (the text outputs follow them).
  void OnSettingsChanged(std::function<void(const PlayerSettings&)> f) {
    onSettingsChanged_ = std::move(f);
  }

  uint32_t NowMs() override;
  uint32_t RandomSeed() override;
  std::string LocalTimeText() override;
  void Sleep(uint32_t ms) override;
  void SetTimer(int id, uint32_t periodMs) override;
  void KillTimer(int id) override;
  void PostClose() override;
  void PostCommand(int id) override;
  void RequestRepaint() override;
  ClientFrame& Client() override { return frame_; }
  void ShowClient(const Rect& area) override;
  void ShowFrame(const Rect& area) override;
  void MessageBox(const std::string& caption, const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  void Warn(const std::string& text) override;
  void Report(const std::string& text) override;
  void CreateWindow(const std::string& captionUtf8, const MenuModel& menu) override;
  void SetCaption(const std::string& utf8) override;
  void AttachMenu(bool attached) override;
  void SetFullScreen(bool on) override;
  void SetMouseCapture(bool on) override;
  void DestroyWindow() override;
  bool ShiftHeld() override;
  bool CtrlHeld() override;
  void Notice(const std::string& text) override;
  void OpenMenuBar() override { OpenMenuFromKeyboard(); }
  void ShowSkipping(bool on) override;
  // The game controllers now plugged in.
  int GamepadCount() const;
  std::string AppName() override { return "twd3"; }

 private:
  enum class Posted { kClose, kCommand };
  struct PostedMessage {
    Posted kind;
    int id;
  };
  enum class PressTarget { kNone, kEngine, kUi };

  // Presenting is a whole renderer frame; drawing text glyph by glyph would otherwise be paced by
  // the display instead of by the engine.
  static constexpr uint64_t kPresentIntervalMs = 15;

  static void WriteLogLine(const std::string& line);

  SdlHost(std::filesystem::path gameDir, const Options& options);

  uint64_t Now64() const;
  bool OpenWindow(bool engineWindow, const std::string& title);
  void CloseWindow();
  void ApplyWindowGeometry(bool move);
  void LoadCursors();
  WindowLayout CurrentLayout() const;

  void MarkDirty(const Rect& area);
  void UploadDirty();
  void Present();
  void PresentSoon();
  // One refresh of the display the window is on (60 a second where it does not say).
  uint64_t FrameMs() const;

  bool Step();
  void Wait();
  void RunIdle();
  void HandleEvent(const SDL_Event& e);
  // The window's own keys (full screen, the menu, the screenshot); true when the key was one.
  bool HandleHostKey(const SDL_Event& e);
  void OpenMenuFromKeyboard();
  // A gamepad button: the keys it stands for while a box or the menu has the keyboard, else
  // the engine's.
  void HandlePadButton(const SDL_Event& e);
  bool MenuShown() const { return engineWindow_ && (menuAttached_ || menuByKey_); }
  void SaveScreenshot();
  // The window-mode zoom: the one asked for, held to what fits the usable screen.
  double WindowScale() const;
  void HandleDialogEvent(const SDL_Event& e);
  // Window events and lost renderer contents, for both loops; under a box the engine hears none.
  void HandleWindowEvent(const SDL_Event& e, bool underBox);
  bool MouseBelongsToUi(int wx, int wy) const;
  void UseCursor(bool ui);
  bool ShowDialog(Dialog& dialog);
  void RunDialog(Dialog& dialog);

  GameFolder folder_;
  SdlMedia media_;
  Options options_;
  InstanceLock lock_;
  ClientFrame frame_;
  TimerTable timers_;
  std::deque<PostedMessage> posted_;
  HostEvents* events_ = nullptr;
  uint64_t startTicks_ = 0;
  std::unique_ptr<Ui> ui_;
  std::unique_ptr<Gamepads> gamepads_;
  std::string notice_;  // the notice over the picture, until noticeUntil_
  bool skipping_ = false;  // the mark of skipping stands over the picture
  uint64_t noticeUntil_ = 0;
  std::array<bool, 12> padToUi_{};  // each gamepad button's press went to a box or the menu

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool engineWindow_ = false;  // window_ is the engine's window, not one made for a lone box
  bool windowOpen_ = false;    // the engine's window exists
  bool boxWindowShown_ = false;
  bool fullScreen_ = false;
  bool ownFullScreen_ = false;
  PlayerSettings runStart_;  // the settings as the run started
  bool menuAttached_ = true;
  bool menuByKey_ = false;          // the bar shows over the picture while the keyboard walks it
  bool altAlone_ = false;           // Alt is down and no other key or button has come since
  mutable bool scaleTold_ = false;  // the player has heard that the zoom asked for does not fit
  bool captured_ = false;
  bool debug_ = false;           // TWD3_SDL_DEBUG: trace the window's state on standard error
  bool reportStart_ = false;     // TWD3_REPORT_START: say when the first picture was on the screen
  bool gameShown_ = false;       // the engine has put its picture in the client area
  bool firstFrameTold_ = false;  // the trace has said when that picture reached the screen
  MenuModel menu_;
  std::string caption_;

  SDL_Cursor* arrowCursor_ = nullptr;
  SDL_Cursor* gameCursor_ = nullptr;
  bool uiCursor_ = false;

  bool repaintPending_ = false;
  bool idlePending_ = false;
  bool idleOwedToTick_ = false;  // timer 1 ticked and the idle hook has not run since
  bool dirty_ = false;
  Rect dirtyArea_;
  bool presentPending_ = false;
  int uiFrames_ = 0;  // frames the controls still need to settle after input
  uint64_t lastPresent_ = 0;
  std::vector<int> menuCommands_;

  std::vector<Dialog*> dialogs_;
  int dialogSerial_ = 0;
  PressTarget press_[2] = {PressTarget::kNone, PressTarget::kNone};
  std::function<void(const PlayerSettings&)> onSettingsChanged_;
};

}  // namespace twd3
