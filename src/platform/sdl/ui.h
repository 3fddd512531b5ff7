#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/sdl/mapped_file.h"

struct SDL_Renderer;
struct ImGuiContext;
struct ImGuiWindow;
struct ImRect;

namespace twd3 {

// A message box (OK) or a Yes/No question while it is on the screen.
struct Dialog {
  std::string caption;
  std::string text;
  bool question = false;
  int serial = 0;
  bool done = false;
  bool yes = false;
};

// The window's own controls, drawn with Dear ImGui over the renderer: the menu bar and the
// dialogs. The host feeds it only the mouse input meant for it, so clicks on the picture never
// reach a control.
class Ui {
 public:
  Ui();
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // Whether a font with Japanese glyphs was found (otherwise the built-in font draws "?").
  bool HasJapaneseFont() const { return !fontData_.Empty(); }
  const std::string& FontPath() const { return fontPath_; }
  int BarHeight() const;

  void Attach(SDL_Renderer* renderer);
  void Detach();

  void MouseMoved(int x, int y);
  void MouseLeft();
  void MouseButton(int index, bool down);  // 0 left, 1 right
  void MouseWheel(float lines);             // positive: away from the player
  // A control popup (a menu) is open, as of the last frame.
  bool PopupOpen() const { return popupOpen_; }
  // F10: the menu bar's first popup opens, to be walked with the arrows, Enter or Space, Escape.
  // The walk goes on over the bar's own entries (サイズ変更, 終了 …) as over its popups, until an
  // entry is taken, Escape leaves the bar, or the mouse is pressed.
  void OpenMenuFromKeyboard() { openFromKeyboard_ = walking_ = true; }
  void StopKeyboardWalk() { walking_ = false; }
  // Whether keys belong to the menu: it is open, walked from the keyboard or about to open.
  bool TakesKeys() const { return popupOpen_ || openFromKeyboard_ || walking_; }
  // The keyboard's walk needs more frames before it stands still (as of the last frame), or keys
  // wait for their frames.
  bool Settling() const { return settling_ || !keys_.empty(); }
  // A key (SDL scancode) pressed or released while the menu takes keys.
  void Key(int scancode, bool down);

  // Makes sure the glyphs of this text are in the font atlas by the next frame.
  void NeedText(std::string_view utf8);

  void BeginFrame(int windowW, int windowH, float scaleX, float scaleY);
  // Makes sure every label of the menu is in the font atlas by the next frame.
  void NeedMenu(const MenuModel& menu) { NeedText(menu.AllText()); }
  // The characters of this text the font atlas has no glyph for (built as of the last frame).
  std::u32string MissingGlyphs(std::string_view utf8);

  // Commands chosen in the bar this frame are appended to `commands`; the check marks follow
  // `settings` as they stand.
  void MenuBar(const MenuModel& menu, std::vector<int>& commands, const PlayerSettings& settings);
  // A short line over the top left of the picture, below the bar when it shows.
  void Notice(const std::string& text, bool belowBar);
  // The open dialogs, innermost last. `fillWindow` draws the innermost one as the whole window
  // (a window made only for it); its size is then BoxSize().
  void Dialogs(const std::vector<Dialog*>& stack, bool fillWindow);
  void EndFrame(SDL_Renderer* renderer);
  void BoxSize(int* w, int* h) const;

 private:
  void BuildFonts();
  void TakeKeys();
  void ApplyKey(int scancode, bool down);
  void MenuEntries(std::span<const MenuEntry> entries, std::vector<int>& commands,
                   const PlayerSettings& settings);
  void DrawModal(const std::vector<Dialog*>& stack, size_t index);
  void DialogBody(Dialog& dialog, bool active, float wrap);

  ImGuiContext* context_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string fontPath_;
  MappedFile fontData_;  // only the glyphs the atlas takes are ever read
  std::set<uint16_t> extraGlyphs_;
  std::set<uint16_t> triedGlyphs_;
  std::vector<uint16_t> ranges_;
  bool fontsDirty_ = true;
  bool popupOpen_ = false;
  bool openFromKeyboard_ = false;
  bool walking_ = false;         // the keyboard walks the bar (F10, Alt, the gamepad's Start)
  bool firstIsCurrent_ = false;  // the bar's first entry was open or highlighted last frame
  bool wrapToLast_ = false;      // Left pressed there: the last popup opens next frame
  bool lastIsCurrent_ = false;   // the same for the last entry
  bool wrapToFirst_ = false;     // Right pressed there: the first entry next frame
  bool onSubMenu_ = false;       // the keyboard is on an entry that opens a sub-menu
  std::vector<ImRect> barRects_;  // each entry of the bar, relative to the bar, last frame
  bool tookCommand_ = false;     // an entry was taken this frame
  bool settling_ = false;        // the walk's last step needs more frames
  int framesSettling_ = 0;       // how long the next key has waited for it
  std::deque<std::pair<int, bool>> keys_;  // scancode, down: not yet given to ImGui
  unsigned lastNavId_ = 0;
  bool lastPopupOpen_ = false;
  ImGuiWindow* barWindow_ = nullptr;
  int barHeight_ = 20;
  bool held_[2] = {false, false};
  bool pressedSinceFrame_[2] = {false, false};
  float mouseX_ = -1e30f;
  float mouseY_ = -1e30f;
  uint64_t lastFrameCounter_ = 0;
  float boxW_ = 0;
  float boxH_ = 0;
};

}  // namespace twd3
