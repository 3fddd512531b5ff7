#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/instance_lock.h"
#include "platform/common/timer_table.h"
#include "platform/headless/headless_media.h"
#include "platform/host.h"

namespace twd3 {

// The virtual platform: a clock that moves only when told to, timers on that clock, a message
// queue, and dialogs answered from a script. Everything the engine shows is written as text.
class HeadlessHost final : public Host, public HostClock, public HostWindow {
 public:
  struct Options {
    std::filesystem::path gameDir = ".";
    // The disc image the game is on (platform/disc_game); `gameDir` then names the image.
    std::shared_ptr<const DiscGame> disc;
    FILE* out = stdout;
    FILE* warnings = stderr;
    FILE* mediaLog = nullptr;
    uint32_t seed = 0;
    bool singleInstance = false;
    std::filesystem::path lockPath = InstanceLock::DefaultPath();
    PlayerSettings settings;
    // Memory an earlier host's pictures held (ReleasePictureMemory), for this one's: its client
    // area and its windows' scene pictures start black in it instead of in fresh pages.
    std::vector<std::vector<uint8_t>> pictureMemory;
  };

  explicit HeadlessHost(Options options);
  ~HeadlessHost() override;

  // The engine's handlers; set before anything is delivered.
  void Attach(HostEvents* events) { events_ = events; }

  // Delivers posted messages, the repaint and the timers due when it was called, running the
  // idle hook after each, until nothing waits. Timers that fall due during a handler wait for the
  // next Advance.
  void Pump() { Pump(now_); }
  // Lets `ms` of virtual time pass, delivering every timer that falls due. It ends once virtual
  // time has reached the target, however far the engine's own waits moved it meanwhile.
  void Advance(uint64_t ms);
  uint64_t Now() const { return now_; }
  bool WindowDestroyed() const { return destroyed_; }

  void QueueAnswer(bool yes) { answers_.push_back(yes); }
  void SetShift(bool held) { shift_ = held; }
  void SetCtrl(bool held) { ctrl_ = held; }
  void EndMedia(const std::string& name) { media_.EndMedia(name); }
  HeadlessMedia& HeadlessDevice() { return media_; }
  bool FullScreen() const { return fullScreen_; }
  const std::string& Caption() const { return caption_; }
  // Flushes what was printed and logged, for an exit that skips the destructors.
  void Flush();

  // Called whenever virtual time moves, with the new time (the runner's time limit).
  std::function<void(uint64_t)> onTimeMoved;

  // Host.
  HostClock& Clock() override { return *this; }
  HostWindow& Window() override { return *this; }
  GameFolder& Folder() override { return folder_; }
  MediaDevice& Media() override { return media_; }
  bool AcquireInstanceLock() override;
  PlayerSettings& Settings() override { return options_.settings; }

  void Print(const std::string& line);
  // F12, as the window has it; the file is named by the virtual clock, so runs repeat.
  void SaveScreenshotKey();

  // For tests: sees every frame the engine shows, as it is shown.
  std::function<void(const ClientFrame&, const Rect&)> onShowClient;

  // HostClock.
  uint32_t NowMs() override { return static_cast<uint32_t>(now_); }
  // The virtual clock read as a day that starts at midnight on 2000/01/01, so routes print the
  // same times on every run.
  std::string LocalTimeText() override;
  uint32_t RandomSeed() override { return options_.seed; }
  void Sleep(uint32_t ms) override;
  void SetTimer(int id, uint32_t periodMs) override;
  void KillTimer(int id) override;
  void PostClose() override;
  void PostCommand(int id) override;
  void RequestRepaint() override { repaintPending_ = true; }
  ClientFrame& Client() override { return client_; }
  void ShowClient(const Rect& area) override {
    if (onShowClient) onShowClient(client_, area);
  }
  // A display of 60 frames a second, to the millisecond.
  static constexpr uint32_t kFrameMs = 16;
  void ShowFrame(const Rect& area) override {
    ShowClient(area);
    Sleep(kFrameMs);
  }
  void MessageBox(const std::string& caption, const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  void Warn(const std::string& text) override;
  void Report(const std::string& text) override;
  void CreateWindow(const std::string& captionUtf8, const MenuModel& menu) override;
  void SetCaption(const std::string& utf8) override { caption_ = utf8; }
  void AttachMenu(bool attached) override { menuAttached_ = attached; }
  void SetFullScreen(bool on) override { fullScreen_ = on; }
  void SetMouseCapture(bool) override {}
  void DestroyWindow() override { destroyed_ = true; }
  bool ShiftHeld() override { return shift_; }
  bool CtrlHeld() override { return ctrl_; }
  void Notice(const std::string& text) override { Print("[notice] " + text); }
  void OpenMenuBar() override { Print("[menu] bar"); }
  void ShowSkipping(bool on) override { Print(on ? "[skip] on" : "[skip] off"); }
  std::string AppName() override { return "twd3"; }
  void KeepPictureMemory(std::vector<std::vector<uint8_t>> memory) override {
    pictureMemory_ = std::move(memory);
  }
  std::vector<std::vector<uint8_t>> TakePictureMemory() override {
    return std::exchange(pictureMemory_, {});
  }
  // The memory of the client area and of the closed windows' pictures, for the host made after
  // this one; this host shows nothing more.
  std::vector<std::vector<uint8_t>> ReleasePictureMemory();

 private:
  struct Posted {
    bool close;
    int command;
  };

  void Pump(uint64_t timersDueBy);
  void MoveClock(uint64_t to);
  void RunIdle();

  Options options_;
  HostEvents* events_ = nullptr;
  GameFolder folder_;
  HeadlessMedia media_;
  std::unique_ptr<InstanceLock> lock_;
  ClientFrame client_;
  uint64_t now_ = 0;
  TimerTable timers_;
  std::deque<Posted> posted_;
  bool repaintPending_ = false;
  std::deque<bool> answers_;
  std::string caption_;
  bool menuAttached_ = true;
  bool fullScreen_ = false;
  bool shift_ = false;
  bool ctrl_ = false;
  bool destroyed_ = false;
  std::vector<std::vector<uint8_t>> pictureMemory_;
};

}  // namespace twd3
