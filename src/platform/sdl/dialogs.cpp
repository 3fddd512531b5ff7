#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/common/dialog_log.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/ui.h"

namespace twd3 {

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

void SdlHost::Report(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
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
    bool engineRuns = events_ != nullptr && engineWindow_;
    if (engineRuns && repaintPending_) {
      repaintPending_ = false;
      events_->OnPaint();
      MarkDirty({0, 0, ClientFrame::kWidth, ClientFrame::kHeight});
      presentPending_ = true;
      continue;
    }
    // The box is drawn before another tick, or timers that outlast their period would hide it.
    if (presentPending_ || uiFrames_ > 0) {
      Present();
      continue;
    }
    // The engine's timers keep running under a box; its input does not.
    if (engineRuns) {
      if (std::optional<int> id = timers_.TakeDue(Now64())) {
        events_->OnTimer(*id);
        continue;
      }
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

}  // namespace twd3
