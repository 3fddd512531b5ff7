#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cursor_file.h"
#include "platform/dialog_log.h"
#include "platform/sdl/app_icon.h"
#include "platform/sdl/ui.h"

namespace twd3 {
namespace {

// Presenting is a whole renderer frame; drawing text glyph by glyph would otherwise be paced by
// the display instead of by the engine.
constexpr uint64_t kPresentIntervalMs = 15;
// Long engine sleeps still let the window system hear from us at this rate.
constexpr uint32_t kSleepSliceMs = 50;
// An idle hook that keeps asking for more is not allowed to starve the queue.
constexpr int kMaxIdleRounds = 64;
constexpr uint64_t kMaxCursorFileBytes = 4u << 20;
constexpr int kBoxCanvas = 2048;
// Where the window-mode picture sits on the screen.
constexpr int kClientScreenX = 20;
constexpr int kClientScreenY = 50;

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
    default:
      break;
  }
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return '0' + (key.sym - SDLK_0);
  return 0;
}

int ButtonIndex(uint8_t button) {
  if (button == SDL_BUTTON_LEFT) return 0;
  if (button == SDL_BUTTON_RIGHT) return 1;
  return -1;
}

// Whether an OpenGL renderer runs on a CPU rasterizer (Mesa's llvmpipe, softpipe or swrast, as
// on a virtual display or a machine without a graphics driver).
bool RasterizesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (name == nullptr) return false;
  std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (text.find(soft) != std::string::npos) return true;
  }
  return false;
}

void WriteLogLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Create(std::filesystem::path gameDir, const Options& options,
                                         std::string* error) {
  // SIGINT and SIGTERM end the program as usual instead of turning into a close request that
  // would ask "終了しますか".
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The engine leaves full screen itself when the focus goes.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (error != nullptr) *error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlHost> host(new SdlHost(std::move(gameDir), options));
  return host;
}

SdlHost::SdlHost(std::filesystem::path gameDir, const Options& options)
    : folder_(std::move(gameDir)), options_(options) {
  options_.scale = std::clamp(options_.scale, 1, 8);
  debug_ = std::getenv("TWD3_SDL_DEBUG") != nullptr;
  startTicks_ = SDL_GetTicks64();
  ui_ = std::make_unique<Ui>();
  if (!ui_->HasJapaneseFont()) {
    WriteLogLine("twd3: no Japanese font found (install fonts-ipafont-gothic); menus show \"?\"");
  }
  SDL_StopTextInput();
}

SdlHost::~SdlHost() {
  CloseWindow();
  ui_.reset();
  if (gameCursor_ != nullptr) SDL_FreeCursor(gameCursor_);
  if (arrowCursor_ != nullptr) SDL_FreeCursor(arrowCursor_);
  SDL_Quit();
}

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
    // window manager; the engine sees nothing until it returns.
    if (left > kSleepSliceMs) SDL_PumpEvents();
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

void SdlHost::MarkDirty(const Rect& area) {
  Rect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, ClientFrame::kWidth),
         std::min(area.bottom, ClientFrame::kHeight)};
  if (r.Empty()) return;
  dirtyArea_ = dirty_ ? Union(dirtyArea_, r) : r;
  dirty_ = true;
}

void SdlHost::ShowClient(const Rect& area) {
  MarkDirty(area);
  if (engineWindow_) PresentSoon();
}

void SdlHost::PresentSoon() {
  if (Now64() - lastPresent_ >= kPresentIntervalMs) {
    Present();
  } else {
    presentPending_ = true;
  }
}

void SdlHost::UploadDirty() {
  if (!dirty_ || texture_ == nullptr) return;
  dirty_ = false;
  SDL_Rect r{dirtyArea_.left, dirtyArea_.top, dirtyArea_.Width(), dirtyArea_.Height()};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &r, &pixels, &pitch) != 0) return;
  for (int y = 0; y < r.h; ++y) {
    const uint8_t* src = frame_.Row(r.y + y) + static_cast<size_t>(r.x) * 3;
    uint32_t* dst =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
    for (int x = 0; x < r.w; ++x, src += 3) {
      dst[x] = 0xFF000000u | static_cast<uint32_t>(src[2]) << 16 |
               static_cast<uint32_t>(src[1]) << 8 | src[0];
    }
  }
  SDL_UnlockTexture(texture_);
}

WindowLayout SdlHost::CurrentLayout() const {
  int w = ClientFrame::kWidth, h = ClientFrame::kHeight;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
  return ComputeLayout(w, h, ui_->BarHeight(), fullScreen_, engineWindow_ && menuAttached_);
}

void SdlHost::Present() {
  presentPending_ = false;
  if (renderer_ == nullptr) return;
  lastPresent_ = Now64();
  if (uiFrames_ > 0) --uiFrames_;
  UploadDirty();

  int windowW = 1, windowH = 1, outputW = 1, outputH = 1;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  if (SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) != 0) {
    outputW = windowW;
    outputH = windowH;
  }
  if (debug_) {
    std::fprintf(stderr, "present window %dx%d output %dx%d full=%d menu=%d flags=%x\n", windowW,
                 windowH, outputW, outputH, fullScreen_, menuAttached_,
                 SDL_GetWindowFlags(window_));
  }
  float scaleX = static_cast<float>(outputW) / std::max(windowW, 1);
  float scaleY = static_cast<float>(outputH) / std::max(windowH, 1);

  if (engineWindow_) {
    ui_->BeginFrame(windowW, windowH, scaleX, scaleY);
  } else {
    // A lone box measures itself on a canvas larger than any box, then the window follows it.
    ui_->BeginFrame(std::max(windowW, kBoxCanvas), std::max(windowH, kBoxCanvas), scaleX, scaleY);
  }
  if (engineWindow_ && menuAttached_) ui_->MenuBar(menu_, menuCommands_);
  ui_->Dialogs(dialogs_, !engineWindow_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (!engineWindow_) SDL_SetRenderDrawColor(renderer_, 240, 240, 240, 255);
  SDL_RenderClear(renderer_);
  if (engineWindow_ && texture_ != nullptr) {
    WindowLayout layout = CurrentLayout();
    SDL_Rect dst{
        static_cast<int>(layout.picture.x * scaleX), static_cast<int>(layout.picture.y * scaleY),
        static_cast<int>(layout.picture.w * scaleX), static_cast<int>(layout.picture.h * scaleY)};
    bool whole = dst.w % ClientFrame::kWidth == 0 && dst.h % ClientFrame::kHeight == 0;
    SDL_SetTextureScaleMode(texture_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }
  ui_->EndFrame(renderer_);
  SDL_RenderPresent(renderer_);

  for (int id : menuCommands_) PostCommand(id);
  menuCommands_.clear();

  if (!engineWindow_ && window_ != nullptr && !dialogs_.empty()) {
    // A window made for a lone box takes the size of the box.
    int boxW = 0, boxH = 0;
    ui_->BoxSize(&boxW, &boxH);
    if (boxW > 0 && boxH > 0 && (boxW != windowW || boxH != windowH)) {
      SDL_SetWindowSize(window_, boxW, boxH);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      uiFrames_ = std::max(uiFrames_, 2);
    } else if (boxW > 0 && !boxWindowShown_) {
      SDL_ShowWindow(window_);
      boxWindowShown_ = true;
      uiFrames_ = std::max(uiFrames_, 2);
    }
  }
}

bool SdlHost::OpenWindow(bool engineWindow, const std::string& title) {
  CloseWindow();
  int w = 400, h = 120;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (engineWindow) {
    w = ClientFrame::kWidth * options_.scale;
    h = ClientFrame::kHeight * options_.scale + (menuAttached_ ? ui_->BarHeight() : 0);
    x = kClientScreenX;
    y = std::max(0, kClientScreenY - (menuAttached_ ? ui_->BarHeight() : 0));
  }
  window_ = SDL_CreateWindow(title.c_str(), x, y, w, h, SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    WriteLogLine(std::string("twd3: cannot create a window: ") + SDL_GetError());
    return false;
  }
  bool chosenDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  renderer_ = SDL_CreateRenderer(window_, -1, chosenDriver ? 0 : SDL_RENDERER_ACCELERATED);
  if (renderer_ != nullptr && !chosenDriver && RasterizesInSoftware(renderer_)) {
    // OpenGL drawn by the CPU costs far more than SDL's own software path; start over with a
    // fresh window, as the first renderer turned it into an OpenGL window.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = SDL_CreateWindow(title.c_str(), x, y, w, h, SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
      WriteLogLine(std::string("twd3: cannot create a window: ") + SDL_GetError());
      return false;
    }
  }
  if (renderer_ == nullptr) {
    // Copy the window picture straight to the display rather than through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) {
    WriteLogLine(std::string("twd3: cannot draw into the window: ") + SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  engineWindow_ = engineWindow;
  if (debug_) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
      WriteLogLine(std::string("renderer ") + info.name);
  }
  if (engineWindow) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 ClientFrame::kWidth, ClientFrame::kHeight);
    MarkDirty({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
  }
  AppIcon icon = MakeAppIcon();
  if (SDL_Surface* surface =
          SDL_CreateRGBSurfaceWithFormatFrom(icon.argb.data(), AppIcon::kSize, AppIcon::kSize, 32,
                                             AppIcon::kSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }
  ui_->Attach(renderer_);
  uiFrames_ = std::max(uiFrames_, 2);
  boxWindowShown_ = false;
  if (engineWindow) {
    SDL_ShowWindow(window_);
    Present();
  }
  return true;
}

void SdlHost::CloseWindow() {
  if (window_ == nullptr) return;
  if (captured_) SDL_CaptureMouse(SDL_FALSE);
  captured_ = false;
  ui_->Detach();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  engineWindow_ = false;
  presentPending_ = false;
  press_[0] = press_[1] = PressTarget::kNone;
}

void SdlHost::ApplyWindowGeometry(bool move) {
  if (window_ == nullptr || !engineWindow_ || fullScreen_) return;
  int bar = menuAttached_ ? ui_->BarHeight() : 0;
  SDL_SetWindowSize(window_, ClientFrame::kWidth * options_.scale,
                    ClientFrame::kHeight * options_.scale + bar);
  if (move) SDL_SetWindowPosition(window_, kClientScreenX, std::max(0, kClientScreenY - bar));
}

void SdlHost::LoadCursors() {
  if (arrowCursor_ == nullptr) arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (gameCursor_ != nullptr) return;
  std::optional<uint64_t> size = folder_.Size("twd3.cur");
  if (!size) return;
  std::optional<CursorImage> image;
  if (*size <= kMaxCursorFileBytes) {
    if (std::optional<std::vector<uint8_t>> bytes = folder_.Read("twd3.cur")) {
      image = ParseCursorFile(*bytes);
    }
  }
  if (!image) {
    WriteLogLine("twd3: twd3.cur is not a cursor this program can read; using the arrow");
    return;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(image->argb.data(), image->width, image->height, 32,
                                         image->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  gameCursor_ = SDL_CreateColorCursor(surface, image->hotX, image->hotY);
  SDL_FreeSurface(surface);
}

void SdlHost::UseCursor(bool ui) {
  if (ui == uiCursor_) return;
  uiCursor_ = ui;
  SDL_Cursor* cursor = ui || gameCursor_ == nullptr ? arrowCursor_ : gameCursor_;
  if (cursor != nullptr) SDL_SetCursor(cursor);
}

void SdlHost::CreateWindow(const std::string& captionUtf8, const MenuModel& menu) {
  if (windowOpen_) {
    SetCaption(captionUtf8);
    return;
  }
  caption_ = captionUtf8;
  menu_ = menu;
  menuAttached_ = true;
  fullScreen_ = false;
  LoadCursors();
  if (!OpenWindow(true, caption_)) return;
  windowOpen_ = true;
  uiCursor_ = true;
  UseCursor(false);
}

void SdlHost::SetCaption(const std::string& utf8) {
  caption_ = utf8;
  if (window_ != nullptr && engineWindow_) SDL_SetWindowTitle(window_, caption_.c_str());
}

void SdlHost::AttachMenu(bool attached) {
  if (attached == menuAttached_) return;
  menuAttached_ = attached;
  ApplyWindowGeometry(false);
  uiFrames_ = std::max(uiFrames_, 2);
  if (engineWindow_) Present();
}

void SdlHost::SetFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  if (window_ == nullptr || !engineWindow_) return;
  if (on) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    ApplyWindowGeometry(true);
  }
  MarkDirty({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
  Present();
}

void SdlHost::SetMouseCapture(bool on) {
  captured_ = on && window_ != nullptr;
  SDL_CaptureMouse(captured_ ? SDL_TRUE : SDL_FALSE);
}

void SdlHost::DestroyWindow() {
  windowOpen_ = false;
  fullScreen_ = false;
  if (engineWindow_) CloseWindow();
}

bool SdlHost::ShiftHeld() {
  // The key state follows the queue; bring it up to date for a handler that is still running.
  SDL_PumpEvents();
  return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

bool SdlHost::AcquireInstanceLock() {
  switch (lock_.Acquire()) {
    case InstanceLock::Result::kAcquired:
      return true;
    case InstanceLock::Result::kHeldElsewhere:
      return false;
    case InstanceLock::Result::kUnavailable:
      WriteLogLine("twd3: cannot open " + lock_.Path().string() +
                   "; a second copy will not be detected");
      return true;
  }
  return true;
}

void SdlHost::MessageBox(const std::string& caption, const std::string& text) {
  WriteLogLine(BoxLogLine(caption, text));
  Dialog dialog;
  dialog.caption = caption;
  dialog.text = text;
  ShowDialog(dialog);
}

bool SdlHost::AskYesNo(const std::string& caption, const std::string& text) {
  Dialog dialog;
  dialog.caption = caption;
  dialog.text = text;
  dialog.question = true;
  bool yes = ShowDialog(dialog);
  WriteLogLine(AskLogLine(caption, text, yes));
  return yes;
}

void SdlHost::Warn(const std::string& text) {
  WriteLogLine("twd3: " + text);
}

bool SdlHost::ShowDialog(Dialog& dialog) {
  ui_->NeedText(dialog.caption);
  ui_->NeedText(dialog.text);
  dialog.serial = ++dialogSerial_;
  if (window_ != nullptr) {
    RunDialog(dialog);
    return dialog.yes;
  }
  // A box with no engine window (a second copy, or after the window closed) gets a window of
  // its own for as long as it is open.
  if (!OpenWindow(false, dialog.caption)) return dialog.question ? false : true;
  RunDialog(dialog);
  CloseWindow();
  return dialog.yes;
}

void SdlHost::RunDialog(Dialog& dialog) {
  // A press that began before the box cannot end as a click behind it.
  press_[0] = press_[1] = PressTarget::kNone;
  dialogs_.push_back(&dialog);
  uiFrames_ = std::max(uiFrames_, 3);
  SDL_Window* window = window_;
  while (!dialog.done && window_ != nullptr && window_ == window) {
    SDL_Event e;
    if (SDL_PollEvent(&e)) {
      HandleDialogEvent(e);
      continue;
    }
    // The engine's timers keep running under a box; its input does not.
    if (events_ != nullptr && engineWindow_) {
      if (std::optional<int> id = timers_.TakeDue(Now64())) {
        events_->OnTimer(*id);
        continue;
      }
      if (repaintPending_) {
        repaintPending_ = false;
        events_->OnPaint();
        MarkDirty({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
        presentPending_ = true;
        continue;
      }
    }
    if (presentPending_ || uiFrames_ > 0) {
      Present();
      continue;
    }
    int timeout = -1;
    if (events_ != nullptr && engineWindow_) {
      if (std::optional<uint64_t> due = timers_.NextDue()) {
        uint64_t now = Now64();
        timeout = static_cast<int>(std::min<uint64_t>(*due > now ? *due - now : 0, 1u << 30));
      }
    }
    if (timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout)) HandleDialogEvent(e);
  }
  if (!dialog.done) dialog.yes = !dialog.question;
  dialogs_.erase(std::find(dialogs_.begin(), dialogs_.end(), &dialog));
  uiFrames_ = std::max(uiFrames_, 2);
  if (engineWindow_) presentPending_ = true;
}

void SdlHost::HandleDialogEvent(const SDL_Event& e) {
  Dialog* top = dialogs_.empty() ? nullptr : dialogs_.back();
  switch (e.type) {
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
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
          ui_->MouseLeft();
          uiFrames_ = std::max(uiFrames_, 2);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          // Only a lone box may be closed from its title bar, and only when that means OK.
          if (!engineWindow_ && top != nullptr && !top->question) {
            top->done = true;
            top->yes = true;
          }
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
          presentPending_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      MarkDirty({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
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
    case SDL_KEYDOWN: {
      // Alt combinations belong to the window system, as they never reach a window's key handler.
      if ((e.key.keysym.mod & KMOD_ALT) != 0) break;
      int key = VirtualKey(e.key.keysym);
      if (key == 0) break;
      app.OnKeyDown(key);
      idlePending_ = true;
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (press_[0] == PressTarget::kUi) ui_->MouseButton(0, false);
          if (press_[1] == PressTarget::kUi) ui_->MouseButton(1, false);
          press_[0] = press_[1] = PressTarget::kNone;
          app.OnKillFocus();
          idlePending_ = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          app.OnClose();
          idlePending_ = true;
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
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      MarkDirty({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
      presentPending_ = true;
      break;
    default:
      break;
  }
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
  if (presentPending_ && Now64() - lastPresent_ >= kPresentIntervalMs) Present();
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
  if (!due) {
    if (SDL_WaitEvent(&e)) HandleEvent(e);
    return;
  }
  uint64_t now = Now64();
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
