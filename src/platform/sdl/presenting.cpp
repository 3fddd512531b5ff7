#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/skip_mark.h"
#include "platform/sdl/start_clock.h"
#include "platform/sdl/ui.h"

namespace twd3 {
namespace {

constexpr int kBoxCanvas = 2048;

}  // namespace

void SdlHost::MarkDirty(const Rect& area) {
  Rect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, ClientFrame::kWidth),
         std::min(area.bottom, ClientFrame::kHeight)};
  if (r.Empty()) return;
  dirtyArea_ = dirty_ ? Union(dirtyArea_, r) : r;
  dirty_ = true;
}

void SdlHost::ShowClient(const Rect& area) {
  MarkDirty(area);
  gameShown_ = true;
  if (engineWindow_) PresentSoon();
}

void SdlHost::ShowFrame(const Rect& area) {
  MarkDirty(area);
  gameShown_ = true;
  if (!engineWindow_) return;
  // The step waits for the display's next frame rather than replacing one not yet shown.
  const uint64_t frame = FrameMs();
  const uint64_t since = Now64() - lastPresent_;
  if (since < frame) Sleep(static_cast<uint32_t>(frame - since));
  Present();
}

uint64_t SdlHost::FrameMs() const {
  SDL_DisplayMode mode{};
  if (window_ != nullptr && SDL_GetWindowDisplayMode(window_, &mode) == 0 &&
      mode.refresh_rate >= 24 && mode.refresh_rate <= 500) {
    return static_cast<uint64_t>(1000 / mode.refresh_rate);
  }
  return 16;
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
  // A bar the keyboard called up lies over the picture, as in full screen.
  return ComputeLayout(w, h, ui_->BarHeight(), fullScreen_ || !menuAttached_, MenuShown(),
                       fullScreen_ && options_.settings.wholeScale);
}

void SdlHost::Notice(const std::string& text) {
  constexpr uint64_t kNoticeMs = 2000;
  notice_ = text;
  noticeUntil_ = Now64() + kNoticeMs;
  ui_->NeedText(text);
  uiFrames_ = std::max(uiFrames_, 3);
}

void SdlHost::ShowSkipping(bool on) {
  skipping_ = on;
  if (on) ui_->NeedText(kSkipMarkText);
  // Two frames: the first may still be building the font for the mark.
  uiFrames_ = std::max(uiFrames_, 2);
  presentPending_ = true;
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
  if (MenuShown()) ui_->MenuBar(menu_, menuCommands_, options_.settings);
  if (!notice_.empty()) {
    if (Now64() < noticeUntil_ && engineWindow_) {
      ui_->Notice(notice_, MenuShown());
      uiFrames_ = std::max(uiFrames_, 2);
    } else {
      // One more frame takes it off the picture.
      notice_.clear();
      uiFrames_ = std::max(uiFrames_, 1);
    }
  }
  if (skipping_ && engineWindow_) {
    DrawSkipMark(static_cast<float>(windowW),
                 MenuShown() ? static_cast<float>(ui_->BarHeight()) : 0);
  }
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
    const bool sharp = whole || options_.settings.sharpPixels;
    SDL_SetTextureScaleMode(texture_, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }
  ui_->EndFrame(renderer_);
  if (ui_->Settling()) uiFrames_ = std::max(uiFrames_, 2);
  SDL_RenderPresent(renderer_);
  if (menuByKey_ && !ui_->TakesKeys()) {
    // The walk is over: the bar goes away with the popup.
    menuByKey_ = false;
    MarkDirty({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
    presentPending_ = true;
  }
  if (reportStart_ && engineWindow_ && gameShown_ && !firstFrameTold_) {
    firstFrameTold_ = true;
    std::fprintf(stderr, "first frame %ld ms after the start\n", MsSinceProcessStart());
  }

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

}  // namespace twd3
