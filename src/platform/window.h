#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/player_settings.h"

namespace twd3 {

struct SettingRow;

// Window menu commands.
enum MenuCommand : int {
  kCmdFullScreen = 40001,
  kCmdVersion = 40002,
  kCmdExit = 40003,
  kCmdLoad = 40034,
  kCmdSave = 40035,
  kCmdRestart = 40036,
  kCmdSkip = 40037,
  // The player's own additions to the menu.
  kCmdAutoMode = 40038,
  kCmdSmoothText = 40039,
  kCmdBacklog = 40040,
  kCmdSpeak = 40049,  // reading aloud on or off
  kCmdRollback = 40041,
  kCmdQuickSave = 40042,
  kCmdQuickLoad = 40043,
  kCmdSkipReadOnly = 40044,
  kCmdWholeScale = 40045,
  kCmdSharpPixels = 40046,
  kCmdRichSlots = 40047,
  kCmdSwitchLanguage = 40048,  // the original and the translation by turns
  kCmdTextSpeed1 = 40051,  // … kCmdTextSpeed1 + 8 for speed 9
  kCmdAutoSpeed1 = 40061,  // … kCmdAutoSpeed1 + 8 for auto mode's speed 9
  kCmdVolume0 = 40071,     // … kCmdVolume0 + 10 for 100 %, in steps of 10
  kCmdOriginal = 40090,    // 言語: the game's own text; kCmdOriginal + 1 + i the i-th translation
};

// Virtual-key codes the engine reacts to.
enum KeyCode : int {
  kKeyBackspace = 8,
  kKeyEnter = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyF1 = 112,  // F2 … F12 follow
  kKeyF5 = kKeyF1 + 4,
  kKeyF9 = kKeyF1 + 8,
};

// A gamepad's buttons, as the SDL game controller names their places.
enum class PadButton { kA, kB, kX, kY, kStart, kBack, kLB, kRB, kUp, kDown, kLeft, kRight };

// What the host delivers to the engine. All calls come from the one thread that runs the host's
// message loop; none is re-entered except where the engine itself asks (a dialog shown from a
// handler keeps delivering OnTimer).
class HostEvents {
 public:
  virtual ~HostEvents() = default;
  virtual void OnTimer(int id) = 0;
  // Called whenever the message queue has been emptied, and at least once after every tick of
  // timer 1. Returns true when it did work and wants to be called again before the loop sleeps.
  virtual bool OnIdle() = 0;
  virtual void OnPaint() = 0;
  virtual void OnMouseMove(int x, int y) = 0;
  virtual void OnLButtonUp(int x, int y) = 0;
  virtual void OnRButtonDown(int x, int y) = 0;
  virtual void OnRButtonUp(int x, int y) = 0;
  virtual void OnKeyDown(int key) = 0;
  virtual void OnCommand(int id) = 0;
  // The close box, a posted close request or the Exit command.
  virtual void OnClose() = 0;
  virtual void OnKillFocus() = 0;
  // The mouse wheel: positive notches away from the player (up), negative towards.
  virtual void OnMouseWheel(int notches) { (void)notches; }
  // A gamepad button pressed (down) or let go, one that the host's own menus did not take.
  virtual void OnPadButton(PadButton button, bool down) {
    (void)button;
    (void)down;
  }
};

// The menu as the application makes it (app/menu.h) and every host draws it: the bar's entries,
// each a command or a popup of more entries. A host draws the labels, shortcuts, check marks and
// enabled states it is given and posts the command of the entry the player picks; it decides
// nothing about what the menu holds.
struct MenuEntry {
  std::string label;     // UTF-8
  std::string shortcut;  // the key shown beside it ("F5"); empty: none
  int command = 0;       // posted when it is picked; 0 for a popup or a separator
  // The check mark: shown while the setting has this value (a flag's: 1); none without one.
  const SettingRow* checkSetting = nullptr;
  int checkValue = 1;
  // Or a mark the application works out itself (the language being read).
  std::function<bool()> checkedBy;
  bool enabled = true;
  bool separator = false;          // a line between groups of entries, no more
  std::vector<MenuEntry> entries;  // a popup's entries

  bool IsPopup() const { return !entries.empty(); }
  bool Checked(const PlayerSettings& settings) const;
};

struct MenuModel {
  std::vector<MenuEntry> bar;

  // Whether an entry that can be picked posts this command.
  bool Has(int command) const;
  // Every label and shortcut in it, for a host to have the glyphs of them all.
  std::string AllText() const;
};

// The window, its client area, its messages and its dialogs.
class HostWindow {
 public:
  virtual ~HostWindow() = default;

  // Posted messages, delivered in order after the current handler returns.
  virtual void PostClose() = 0;
  virtual void PostCommand(int id) = 0;
  // Ask for OnPaint once nothing else waits.
  virtual void RequestRepaint() = 0;

  // The client area. The engine draws into it and calls ShowClient for the part that changed.
  virtual ClientFrame& Client() = 0;
  virtual void ShowClient(const Rect& area) = 0;
  // ShowClient for one step of a transition: returns once the display has had its frame, so that
  // steps drawn faster than the display refreshes are each seen, one a frame.
  virtual void ShowFrame(const Rect& area) { ShowClient(area); }

  // Modal dialogs (UTF-8 text). While one is open the host keeps delivering timers.
  virtual void MessageBox(const std::string& caption, const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
  // A line for whoever runs the program, not the player (UTF-8): on standard error, after
  // "twd3: ".
  virtual void Warn(const std::string& text) = 0;
  // Diagnostics for the game's author (UTF-8, whole lines each ended by LF): on standard error
  // exactly as given.
  virtual void Report(const std::string& text) = 0;

  // CreateWindow shows the window with its caption and menu; the client area is black.
  virtual void CreateWindow(const std::string& captionUtf8, const MenuModel& menu) = 0;
  virtual void SetCaption(const std::string& utf8) = 0;
  virtual void AttachMenu(bool attached) = 0;
  virtual void SetFullScreen(bool on) = 0;
  virtual void SetMouseCapture(bool on) = 0;
  // Destroys the window; the message loop ends once the current handler returns.
  virtual void DestroyWindow() = 0;
  virtual bool ShiftHeld() = 0;
  virtual bool CtrlHeld() { return false; }
  // A short line over the picture that fades by itself (UTF-8), for what the player asked and
  // did not happen.
  virtual void Notice(const std::string& text) { (void)text; }
  // The menu bar, opened for the keyboard's walk (the gamepad's Start).
  virtual void OpenMenuBar() {}
  // While on, a mark over the picture (the host's, never part of the game's picture) says that
  // the game skips to the next choice, and how to stop it.
  virtual void ShowSkipping(bool on) { (void)on; }

  // The program's name as message boxes show it.
  virtual std::string AppName() = 0;

  // The memory of a closed window's pictures, kept by a host that opens one window after
  // another in one process (the fuzzer) so that the next window's need no fresh pages.
  virtual void KeepPictureMemory(std::vector<std::vector<uint8_t>> memory) { (void)memory; }
  virtual std::vector<std::vector<uint8_t>> TakePictureMemory() { return {}; }
};

}  // namespace twd3
