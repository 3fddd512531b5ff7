#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "formats/cursor_file.h"
#include "platform/common/settings_file.h"
#include "platform/disc_game.h"
#include "platform/sdl/app_icon.h"
#include "platform/sdl/folder_nature.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/ui.h"
#include "platform/sdl/window_manager.h"

namespace twd3 {
namespace {

// A cursor picture of the largest size (256 x 256, 32 bits, with its mask) takes 270 KB: room
// for a dozen of them.
constexpr uint64_t kMaxCursorFileBytes = 4u << 20;
// Where the window-mode picture sits on the screen.
constexpr int kClientScreenX = 20;
constexpr int kClientScreenY = 50;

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

// The displays the environment names ("DISPLAY=:0, WAYLAND_DISPLAY=wayland-0"); empty for none.
std::string NamedDisplays() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + value;
  }
  return named;
}

std::string NoDisplay(const std::string& named) {
  if (named.empty()) return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  return "no display (" + named + " cannot be opened)";
}

}  // namespace

void SdlHost::WriteLogLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

std::unique_ptr<SdlHost> SdlHost::Create(std::filesystem::path gameDir, const Options& options,
                                         std::string* error) {
  // SIGINT and SIGTERM end the program as usual instead of turning into a close request that
  // would ask "終了しますか".
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The engine leaves full screen itself when the focus goes.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The screen saver is held off only while a movie plays (MoviePlayer), as a player reading
  // clicks anyway: no call to the desktop's screen saver over D-Bus at every start, nor every
  // few seconds after.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Without a display SDL falls back to a driver that shows nothing: the game would play its
  // music unseen, never end and hold the lock. A driver the user chose (SDL_VIDEODRIVER) stands.
  const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool driverChosen = chosen != nullptr && *chosen != '\0';
  const std::string named = NamedDisplays();
  if (!driverChosen && named.empty()) {
    if (error != nullptr) *error = NoDisplay(named);
    return nullptr;
  }
  TakeDisplayErrors();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (error != nullptr) *error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  // A display named but not reached ends the same way.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driverChosen && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_Quit();
    if (error != nullptr) *error = NoDisplay(named);
    return nullptr;
  }
  std::unique_ptr<SdlHost> host(new SdlHost(std::move(gameDir), options));
  return host;
}

SdlHost::SdlHost(std::filesystem::path gameDir, const Options& options)
    : folder_(std::move(gameDir), options.disc),
      media_(folder_.MediaRoot(), &SdlHost::WriteLogLine),
      options_(options) {
  if (options_.disc) media_.UseDiscGame(options_.disc);
  if (UnwritableFolderIsExpected()) folder_.SetFallbackExpected();
  media_.AttachScreen(frame_, [this](const Rect& area) { ShowClient(area); });
  media_.NameFilesWith([this](const std::filesystem::path& file) { return folder_.NameOf(file); });
  media_.SetVolume(options_.settings.volume);
  options_.scale = std::clamp(options_.scale, 0, PlayerSettings::kMaxScale);
  debug_ = std::getenv("TWD3_SDL_DEBUG") != nullptr;
  reportStart_ = std::getenv("TWD3_REPORT_START") != nullptr;
  runStart_ = options_.settings;
  startTicks_ = SDL_GetTicks64();
  ui_ = std::make_unique<Ui>();
  gamepads_ = std::make_unique<Gamepads>();
  if (!ui_->HasJapaneseFont()) {
    WriteLogLine("twd3: no Japanese font found (install fonts-ipafont-gothic); menus show \"?\"");
  }
  SDL_StopTextInput();
}

SdlHost::~SdlHost() {
  media_.Shutdown();
  CloseWindow();
  ui_.reset();
  gamepads_.reset();
  if (gameCursor_ != nullptr) SDL_FreeCursor(gameCursor_);
  if (arrowCursor_ != nullptr) SDL_FreeCursor(arrowCursor_);
  SDL_Quit();
}

bool SdlHost::OpenWindow(bool engineWindow, const std::string& title) {
  CloseWindow();
  int w = 400, h = 120;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (engineWindow) {
    w = static_cast<int>(std::lround(ClientFrame::kWidth * WindowScale()));
    h = static_cast<int>(std::lround(ClientFrame::kHeight * WindowScale())) +
        (menuAttached_ ? ui_->BarHeight() : 0);
    x = kClientScreenX;
    y = std::max(0, kClientScreenY - (menuAttached_ ? ui_->BarHeight() : 0));
    // An enlarged window would run off the screen from that corner.
    if (WindowScale() > 1) x = y = SDL_WINDOWPOS_CENTERED;
  }
  // The game's window may be resized and maximised; the picture keeps its shape inside.
  const Uint32 flags = SDL_WINDOW_HIDDEN | (engineWindow ? SDL_WINDOW_RESIZABLE : 0);
  window_ = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
  if (window_ == nullptr) {
    WriteLogLine(std::string("twd3: cannot create a window: ") + SDL_GetError());
    return false;
  }
  bool chosenDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  // Probing OpenGL on a display without direct rendering would load its driver for nothing.
  if (chosenDriver || DirectRenderingOffered(window_)) {
    renderer_ = SDL_CreateRenderer(window_, -1, chosenDriver ? 0 : SDL_RENDERER_ACCELERATED);
  }
  if (renderer_ != nullptr && !chosenDriver && RasterizesInSoftware(renderer_)) {
    // OpenGL drawn by the CPU costs far more than SDL's own software path; start over with a
    // fresh window, as the first renderer turned it into an OpenGL window.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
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
    if (const std::string number = WindowNumber(window_); !number.empty()) {
      WriteLogLine("window " + number);
    }
  }
  if (engineWindow) {
    SDL_SetWindowMinimumSize(window_, ClientFrame::kWidth / 2,
                             ClientFrame::kHeight / 2 + (menuAttached_ ? ui_->BarHeight() : 0));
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
  SyncWithDisplay(window_);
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
  SDL_SetWindowSize(window_, static_cast<int>(std::lround(ClientFrame::kWidth * WindowScale())),
                    static_cast<int>(std::lround(ClientFrame::kHeight * WindowScale())) + bar);
  if (move && WindowScale() > 1) {
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else if (move) {
    SDL_SetWindowPosition(window_, kClientScreenX, std::max(0, kClientScreenY - bar));
  }
}

void SdlHost::LoadCursors() {
  if (arrowCursor_ == nullptr) arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (gameCursor_ != nullptr) return;
  std::error_code error;
  const std::optional<std::vector<uint8_t>> bytes =
      folder_.Read("twd3.cur", kMaxCursorFileBytes, error);
  if (!bytes && error == std::errc::no_such_file_or_directory) return;
  std::optional<CursorImage> image;
  if (bytes) image = ParseCursorFile(*bytes);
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
  ui_->NeedMenu(menu_);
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
  SDL_Rect screen{0, 0, 0, 0};
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  if (on && !WindowManagerRunning(window_) && SDL_GetDisplayBounds(display, &screen) == 0) {
    // Without a window manager nobody would grant the request: cover the screen ourselves.
    ownFullScreen_ = true;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    SDL_RaiseWindow(window_);
  } else if (on) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    if (ownFullScreen_) {
      SDL_SetWindowBordered(window_, SDL_TRUE);
    } else {
      SDL_SetWindowFullscreen(window_, 0);
    }
    ownFullScreen_ = false;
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
  menuByKey_ = altAlone_ = false;
  if (engineWindow_) CloseWindow();
}

bool SdlHost::CtrlHeld() {
  SDL_PumpEvents();
  return (SDL_GetModState() & KMOD_CTRL) != 0;
}

void SdlHost::SaveSettings() {
  media_.SetVolume(options_.settings.volume);
  if (onSettingsChanged_) onSettingsChanged_(options_.settings);
  if (options_.settingsPath.empty()) return;
  PlayerSettings kept = options_.settings;
  // What the command line chose is for this run only, unless the player has changed it since
  // (auto mode, for this reading only, is never written).
  for (const SettingRow* row : options_.forThisRun) {
    if (row->Same(kept, runStart_)) row->Copy(options_.fileSettings, kept);
  }
  if (!SaveSettingsFile(options_.settingsPath, kept)) {
    WriteLogLine("twd3: cannot write " + options_.settingsPath.string());
  }
}

double SdlHost::WindowScale() const {
  int bar = ui_ != nullptr ? ui_->BarHeight() : 0;
  SDL_Rect usable{0, 0, 0, 0};
  int display = window_ != nullptr ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    return std::max(options_.scale, 1);
  }
  int fits = FittingScale(usable.w, usable.h, bar);
  // Fit fills the screen as far as a fraction allows, unless the player keeps to whole zooms.
  if (options_.scale == 0) {
    return options_.settings.wholeScale ? fits : FittingFraction(usable.w, usable.h, bar);
  }
  if (options_.scale <= fits) return options_.scale;
  // A zoom asked for that does not fit: the largest that does, a fraction if need be, and the
  // player is told rather than left wondering.
  const double fraction =
      std::min<double>(options_.scale, FittingFraction(usable.w, usable.h, bar));
  if (!scaleTold_) {
    scaleTold_ = true;
    char text[160];
    std::snprintf(text, sizeof text,
                  "twd3: a zoom of %d does not fit the screen (%dx%d usable); using %.2f",
                  options_.scale, usable.w, usable.h, fraction);
    WriteLogLine(text);
  }
  return fraction;
}

int SdlHost::GamepadCount() const {
  return gamepads_ ? gamepads_->Count() : 0;
}

std::string SdlHost::LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32];
  if (localtime_r(&now, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local) == 0) {
    return {};
  }
  return text;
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
      WriteLogLine(lock_.Path().empty()
                       ? "twd3: no folder of this user's own for the lock file; a second copy "
                         "will not be detected"
                       : "twd3: cannot open " + lock_.Path().string() +
                             "; a second copy will not be detected");
      return true;
  }
  return true;
}

}  // namespace twd3
