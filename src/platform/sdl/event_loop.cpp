#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <optional>

#include "platform/sdl/gamepad.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/ui.h"

namespace twd3 {
namespace {

// Long engine sleeps still let the window system hear from us at this rate.
constexpr uint32_t kSleepSliceMs = 50;
// An idle hook that keeps asking for more is not allowed to starve the queue.
constexpr int kMaxIdleRounds = 64;

int VirtualKey(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_BACKSPACE:
      return kKeyBackspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return kKeyEnter;
    case SDLK_SPACE:
      return kKeySpace;
    case SDLK_ESCAPE:
      return kKeyEscape;
    case SDLK_PAGEUP:
      return kKeyPageUp;
    case SDLK_PAGEDOWN:
      return kKeyPageDown;
    default:
      break;
  }
  // F10, F11 and F12 are the window's own.
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F9) return kKeyF1 + (key.sym - SDLK_F1);
  switch (key.sym) {
    case SDLK_UP:
      return kKeyUp;
    case SDLK_DOWN:
      return kKeyDown;
    case SDLK_LEFT:
      return kKeyLeft;
    case SDLK_RIGHT:
      return kKeyRight;
    default:
      break;
  }
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return '0' + (key.sym - SDLK_0);
  return 0;
}

bool IsAlt(SDL_Keycode key) {
  return key == SDLK_LALT || key == SDLK_RALT;
}

// The key a gamepad button stands for in a box or the menu's walk.
SDL_Keycode PadKey(PadButton button) {
  switch (button) {
    case PadButton::kA:
      return SDLK_RETURN;
    case PadButton::kB:
    case PadButton::kStart:
      return SDLK_ESCAPE;
    case PadButton::kUp:
      return SDLK_UP;
    case PadButton::kDown:
      return SDLK_DOWN;
    case PadButton::kLeft:
      return SDLK_LEFT;
    case PadButton::kRight:
      return SDLK_RIGHT;
    default:
      return SDLK_UNKNOWN;
  }
}

int ButtonIndex(uint8_t button) {
  if (button == SDL_BUTTON_LEFT) return 0;
  if (button == SDL_BUTTON_RIGHT) return 1;
  return -1;
}

}  // namespace

uint64_t SdlHost::Now64() const {
  return SDL_GetTicks64() - startTicks_;
}

uint32_t SdlHost::NowMs() {
  uint64_t now = Now64();
  // An engine that polls the clock in a loop still gets its drawing onto the screen.
  if (presentPending_ && now - lastPresent_ >= kPresentIntervalMs) Present();
  return static_cast<uint32_t>(now);
}

uint32_t SdlHost::RandomSeed() {
  return static_cast<uint32_t>(std::time(nullptr));
}

void SdlHost::Sleep(uint32_t ms) {
  if (presentPending_) Present();
  uint64_t end = Now64() + ms;
  for (;;) {
    uint64_t now = Now64();
    if (now >= end) break;
    uint64_t left = end - now;
    SDL_Delay(static_cast<uint32_t>(std::min<uint64_t>(left, kSleepSliceMs)));
    // Queue what arrives meanwhile (it is delivered after the handler) and keep answering the
    // window manager and showing the picture, also through a long run of short sleeps (the CD
    // fade); the engine sees nothing until it returns.
    media_.Service();
    if (left > kSleepSliceMs || Now64() - lastPresent_ >= kSleepSliceMs) {
      SDL_PumpEvents();
      Present();
    }
  }
}

void SdlHost::SetTimer(int id, uint32_t periodMs) {
  timers_.Set(id, periodMs, Now64());
}

void SdlHost::KillTimer(int id) {
  timers_.Kill(id);
}

void SdlHost::PostClose() {
  posted_.push_back({Posted::kClose, 0});
}

void SdlHost::PostCommand(int id) {
  posted_.push_back({Posted::kCommand, id});
}

void SdlHost::RequestRepaint() {
  repaintPending_ = true;
}

void SdlHost::HandleDialogEvent(const SDL_Event& e) {
  Dialog* top = dialogs_.empty() ? nullptr : dialogs_.back();
  switch (e.type) {
    case SDL_DROPFILE:  // not while a box waits for its answer
      SDL_free(e.drop.file);
      break;
    case SDL_MOUSEMOTION:
      ui_->MouseMoved(e.motion.x, e.motion.y);
      UseCursor(true);
      uiFrames_ = std::max(uiFrames_, 2);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      ui_->MouseMoved(e.button.x, e.button.y);
      ui_->MouseButton(ButtonIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      uiFrames_ = std::max(uiFrames_, 3);
      break;
    case SDL_KEYDOWN: {
      // A key still held from before the box must not answer it.
      if (top == nullptr || e.key.repeat != 0) break;
      SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE) {
        top->done = true;
        top->yes = true;
      } else if (k == SDLK_ESCAPE) {
        top->done = true;
        top->yes = !top->question;
      } else if (top->question && (k == SDLK_y || k == SDLK_n)) {
        top->done = true;
        top->yes = k == SDLK_y;
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      gamepads_->HandleDevice(e);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      HandlePadButton(e);
      break;
    case SDL_WINDOWEVENT:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      HandleWindowEvent(e, true);
      break;
    default:
      break;
  }
}

void SdlHost::HandleWindowEvent(const SDL_Event& e, bool underBox) {
  if (e.type != SDL_WINDOWEVENT) {
    MarkDirty({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
    presentPending_ = true;
    return;
  }
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      altAlone_ = false;
      ui_->StopKeyboardWalk();
      if (underBox) break;
      if (press_[0] == PressTarget::kUi) ui_->MouseButton(0, false);
      if (press_[1] == PressTarget::kUi) ui_->MouseButton(1, false);
      press_[0] = press_[1] = PressTarget::kNone;
      events_->OnKillFocus();
      idlePending_ = true;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      if (!underBox) {
        events_->OnClose();
        idlePending_ = true;
        break;
      }
      // Only a lone box may be closed from its title bar, and only when that means OK.
      if (!engineWindow_ && !dialogs_.empty() && !dialogs_.back()->question) {
        dialogs_.back()->done = true;
        dialogs_.back()->yes = true;
      }
      break;
    case SDL_WINDOWEVENT_LEAVE:
      ui_->MouseLeft();
      uiFrames_ = std::max(uiFrames_, 2);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      // Our picture is kept whole in the texture; showing it again needs no engine paint.
      presentPending_ = true;
      break;
    default:
      break;
  }
}

bool SdlHost::MouseBelongsToUi(int wx, int wy) const {
  if (!dialogs_.empty() || ui_->PopupOpen()) return true;
  WindowLayout layout = CurrentLayout();
  return layout.menuBar.h > 0 && layout.menuBar.Contains(wx, wy);
}

void SdlHost::HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_DROPFILE) {
    // A game dropped onto the window: the game's own close asks first, then it opens.
    std::filesystem::path dropped = e.drop.file != nullptr ? e.drop.file : "";
    SDL_free(e.drop.file);
    if (events_ == nullptr || dropped.empty()) return;
    droppedGame_ = dropped;
    events_->OnClose();
    if (windowOpen_) droppedGame_.reset();
    idlePending_ = true;
    return;
  }
  if (events_ == nullptr) return;
  HostEvents& app = *events_;
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      ui_->MouseMoved(e.motion.x, e.motion.y);
      bool ui = MouseBelongsToUi(e.motion.x, e.motion.y) || press_[0] == PressTarget::kUi ||
                press_[1] == PressTarget::kUi;
      // Menus highlight under the pointer, and let go of the highlight once it leaves.
      if (ui || uiCursor_) uiFrames_ = std::max(uiFrames_, 2);
      UseCursor(ui);
      if (ui) break;
      ClientPoint p = WindowToClient(CurrentLayout().picture, e.motion.x, e.motion.y);
      app.OnMouseMove(p.x, p.y);
      idlePending_ = true;
      break;
    }
    case SDL_MOUSEBUTTONDOWN: {
      altAlone_ = false;
      // The mouse takes over from the keyboard's walk of the bar.
      ui_->StopKeyboardWalk();
      int index = ButtonIndex(e.button.button);
      if (index < 0) break;
      ui_->MouseMoved(e.button.x, e.button.y);
      if (MouseBelongsToUi(e.button.x, e.button.y)) {
        press_[index] = PressTarget::kUi;
        ui_->MouseButton(index, true);
        uiFrames_ = std::max(uiFrames_, 3);
        break;
      }
      press_[index] = PressTarget::kEngine;
      // The left button acts on release; only the right one has a press handler.
      if (index == 1) {
        ClientPoint p = WindowToClient(CurrentLayout().picture, e.button.x, e.button.y);
        app.OnRButtonDown(p.x, p.y);
        idlePending_ = true;
      }
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      int index = ButtonIndex(e.button.button);
      if (index < 0) break;
      ui_->MouseMoved(e.button.x, e.button.y);
      PressTarget target = press_[index];
      press_[index] = PressTarget::kNone;
      if (target == PressTarget::kNone) {
        target = MouseBelongsToUi(e.button.x, e.button.y) ? PressTarget::kUi : PressTarget::kEngine;
      }
      if (target == PressTarget::kUi) {
        ui_->MouseButton(index, false);
        uiFrames_ = std::max(uiFrames_, 3);
        break;
      }
      ClientPoint p = WindowToClient(CurrentLayout().picture, e.button.x, e.button.y);
      if (index == 0) {
        app.OnLButtonUp(p.x, p.y);
      } else {
        app.OnRButtonUp(p.x, p.y);
      }
      idlePending_ = true;
      break;
    }
    case SDL_KEYUP:
      if (IsAlt(e.key.keysym.sym) && altAlone_) {
        // Alt pressed and let go by itself calls up the menu, as F10 does.
        altAlone_ = false;
        if (!ui_->TakesKeys()) {
          OpenMenuFromKeyboard();
          break;
        }
      }
      ui_->Key(e.key.keysym.scancode, false);
      if (ui_->TakesKeys()) uiFrames_ = std::max(uiFrames_, 3);
      break;
    case SDL_MOUSEWHEEL: {
      altAlone_ = false;
      // A wheel over an open menu or a box is theirs.
      if (!dialogs_.empty() || ui_->PopupOpen()) break;
      int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (notches == 0) break;
      app.OnMouseWheel(notches);
      idlePending_ = true;
      break;
    }
    case SDL_KEYDOWN: {
      // A held Alt repeats itself; that is still Alt alone.
      if (!IsAlt(e.key.keysym.sym)) {
        altAlone_ = false;
      } else if (e.key.repeat == 0) {
        altAlone_ = true;
      }
      if (HandleHostKey(e)) break;
      if (ui_->TakesKeys()) {
        ui_->Key(e.key.keysym.scancode, true);
        uiFrames_ = std::max(uiFrames_, 3);
        break;
      }
      // Alt combinations belong to the window system, as they never reach a window's key handler.
      if ((e.key.keysym.mod & KMOD_ALT) != 0) break;
      int key = VirtualKey(e.key.keysym);
      if (key == 0) break;
      app.OnKeyDown(key);
      idlePending_ = true;
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      gamepads_->HandleDevice(e);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      HandlePadButton(e);
      break;
    case SDL_WINDOWEVENT:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      HandleWindowEvent(e, false);
      break;
    default:
      break;
  }
}

bool SdlHost::HandleHostKey(const SDL_Event& e) {
  const SDL_Keycode k = e.key.keysym.sym;
  const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  if ((alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER)) || k == SDLK_F11) {
    if (e.key.repeat == 0) PostCommand(kCmdFullScreen);
    return true;
  }
  if (k == SDLK_F10) {
    if (e.key.repeat == 0) OpenMenuFromKeyboard();
    return true;
  }
  if (k == SDLK_F12) {
    if (e.key.repeat == 0) SaveScreenshot();
    return true;
  }
  return false;
}

void SdlHost::HandlePadButton(const SDL_Event& e) {
  const std::optional<PadButton> button = Gamepads::Button(e.cbutton.button);
  if (!button) return;
  const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
  altAlone_ = false;
  // A release goes where its press went; fast-forward's always reaches the game.
  bool& toUi = padToUi_[static_cast<size_t>(*button)];
  if (down) toUi = (!dialogs_.empty() || ui_->TakesKeys()) && *button != PadButton::kRB;
  if (toUi) {
    const SDL_Keycode key = PadKey(*button);
    if (key == SDLK_UNKNOWN) return;
    SDL_Event k{};
    k.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    k.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    k.key.keysym.sym = key;
    k.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&k);
    return;
  }
  if (events_ == nullptr || !windowOpen_) return;
  events_->OnPadButton(*button, down);
  idlePending_ = true;
}

void SdlHost::OpenMenuFromKeyboard() {
  if (!engineWindow_ || !windowOpen_) return;
  // Full screen hides the bar; the keyboard brings it back over the picture for the walk.
  if (!menuAttached_) menuByKey_ = true;
  ui_->OpenMenuFromKeyboard();
  uiFrames_ = std::max(uiFrames_, 3);
}

void SdlHost::RunIdle() {
  for (int round = 0; round < kMaxIdleRounds && windowOpen_; ++round) {
    if (!events_->OnIdle()) break;
    if (!posted_.empty() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) break;
    std::optional<uint64_t> due = timers_.NextDue();
    if (due && *due <= Now64()) break;
  }
}

// One message, in the order the window system hands them out: posted messages, then input and
// window events, then a pending repaint, then timers; the idle hook once the queue is empty.
bool SdlHost::Step() {
  media_.Service();
  // Frames the controls still need come here too: Wait never runs while a timer is always due.
  if ((presentPending_ || uiFrames_ > 0) && Now64() - lastPresent_ >= kPresentIntervalMs) {
    Present();
  }
  if (!posted_.empty()) {
    PostedMessage message = posted_.front();
    posted_.pop_front();
    if (message.kind == Posted::kClose) {
      events_->OnClose();
    } else {
      events_->OnCommand(message.id);
    }
    idlePending_ = true;
    return true;
  }
  SDL_Event e;
  if (SDL_PollEvent(&e)) {
    HandleEvent(e);
    return true;
  }
  if (repaintPending_) {
    repaintPending_ = false;
    events_->OnPaint();
    MarkDirty({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
    presentPending_ = true;
    idlePending_ = true;
    return true;
  }
  // The idle hook runs at least once between two ticks, even when the next one is overdue.
  if (idleOwedToTick_ && timers_.NextDue().value_or(UINT64_MAX) <= Now64()) {
    idleOwedToTick_ = idlePending_ = false;
    RunIdle();
    return true;
  }
  if (std::optional<int> id = timers_.TakeDue(Now64())) {
    events_->OnTimer(*id);
    idlePending_ = true;
    if (*id == 1) idleOwedToTick_ = true;
    return true;
  }
  if (idlePending_) {
    idleOwedToTick_ = false;
    idlePending_ = false;
    RunIdle();
    return true;
  }
  return false;
}

void SdlHost::Wait() {
  if (presentPending_ || uiFrames_ > 0) {
    Present();
    return;
  }
  SDL_Event e;
  std::optional<uint64_t> due = timers_.NextDue();
  uint64_t now = Now64();
  // A movie's next picture, or the CD's next track, wakes the loop as a timer would.
  if (std::optional<uint32_t> media = media_.Service()) {
    due = std::min(due.value_or(UINT64_MAX), now + *media);
  }
  if (!due) {
    if (SDL_WaitEvent(&e)) HandleEvent(e);
    return;
  }
  if (*due <= now) return;
  int timeout = static_cast<int>(std::min<uint64_t>(*due - now, 1u << 30));
  if (SDL_WaitEventTimeout(&e, timeout)) HandleEvent(e);
}

void SdlHost::Run(HostEvents& events) {
  events_ = &events;
  while (windowOpen_) {
    if (!Step()) Wait();
  }
  posted_.clear();
  events_ = nullptr;
}

}  // namespace twd3
