/*
 * Runs the game's event handlers without a window, on a simulated clock that moves only through
 * MoveClock. Advance steps that clock from one due timer to the next, and Pump hands posted
 * messages, repaints and timers to events_, with the idle hook after each. Boxes and questions
 * become printed lines, the questions answered from a queue. events_ is used without a null check,
 * so it must be set before Pump finds work.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstdio>

#include "platform/common/dialog_log.h"
#include "platform/disc_game.h"

namespace twd3 {

namespace {

// A black client area, in memory of exactly its size from `memory` when there is some.
ClientFrame BlackClientFrame(std::vector<std::vector<uint8_t>>& memory) {
  constexpr size_t kBytes = size_t{ClientFrame::kStride} * ClientFrame::kHeight;
  for (auto it = memory.begin(); it != memory.end(); ++it) {
    // Only a block of exactly 1920 * 480 = 921600 bytes is reused, so assign fills it without
    // allocating again.
    if (it->capacity() != kBytes) continue;
    std::vector<uint8_t> pixels = std::move(*it);
    memory.erase(it);
    pixels.assign(kBytes, 0);
    return ClientFrame{std::move(pixels)};
  }
  return ClientFrame{};
}

}  // namespace

// client_ picks its block before pictureMemory_ takes the rest, and media_ needs a finished
// folder_. Members are initialised in the order of their declaration, so that order must stay the
// same. For a disc, MediaRoot already creates the temporary folder here.
HeadlessHost::HeadlessHost(Options options)
    : options_(std::move(options)),
      folder_(options_.gameDir, options_.disc),
      media_(options_.mediaLog, folder_.MediaRoot(), options_.warnings),
      client_(BlackClientFrame(options_.pictureMemory)),
      pictureMemory_(std::exchange(options_.pictureMemory, {})) {
  if (options_.disc) media_.UseDiscGame(options_.disc);
}

// Hands out the frame's own pixels too, so client_ has none afterwards and its rows must no longer
// be used.
std::vector<std::vector<uint8_t>> HeadlessHost::ReleasePictureMemory() {
  std::vector<std::vector<uint8_t>> memory = std::exchange(pictureMemory_, {});
  memory.push_back(std::move(client_.bgr));
  client_.bgr.clear();
  return memory;
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::Print(const std::string& line) {
  std::fputs(line.c_str(), options_.out);
  std::fputc('\n', options_.out);
  std::fflush(options_.out);
}

void HeadlessHost::Flush() {
  std::fflush(options_.out);
  media_.Flush();
}

// The clock never runs backwards, and onTimeMoved is called only when the time really changes.
void HeadlessHost::MoveClock(uint64_t to) {
  if (to <= now_) return;
  now_ = to;
  if (onTimeMoved) onTimeMoved(now_);
}

// Dispatches nothing: timers that come due during the sleep wait for the next Pump.
void HeadlessHost::Sleep(uint32_t ms) {
  MoveClock(now_ + ms);
}

void HeadlessHost::SetTimer(int id, uint32_t periodMs) {
  timers_.Set(id, periodMs, now_);
}

void HeadlessHost::KillTimer(int id) {
  timers_.Kill(id);
}

void HeadlessHost::PostClose() {
  posted_.push_back({true, 0});
}
void HeadlessHost::PostCommand(int id) {
  posted_.push_back({false, id});
}

void HeadlessHost::MessageBox(const std::string& caption, const std::string& text) {
  Print(BoxLogLine(caption, text));
}

bool HeadlessHost::AskYesNo(const std::string& caption, const std::string& text) {
  // Yes is the answer once the queue has run out.
  bool yes = true;
  if (!answers_.empty()) {
    yes = answers_.front();
    answers_.pop_front();
  }
  Print(AskLogLine(caption, text, yes));
  return yes;
}

void HeadlessHost::Warn(const std::string& text) {
  std::fprintf(options_.warnings, "twd3: %s\n", text.c_str());
  std::fflush(options_.warnings);
}

void HeadlessHost::Report(const std::string& text) {
  std::fputs(text.c_str(), options_.warnings);
  std::fflush(options_.warnings);
}

void HeadlessHost::CreateWindow(const std::string& captionUtf8, const MenuModel&) {
  caption_ = captionUtf8;
}

bool HeadlessHost::AcquireInstanceLock() {
  if (!options_.singleInstance) return true;
  // Held in a member because the lock has to outlast this call.
  lock_ = std::make_unique<InstanceLock>(options_.lockPath);
  // A system without a usable lock file cannot guard; the game still starts.
  return lock_->Acquire() != InstanceLock::Result::kHeldElsewhere;
}

void HeadlessHost::RunIdle() {
  // The idle hook asks to run again while it finds work (a stopwatch wait that ended).
  for (int i = 0; i < 10000 && !destroyed_ && events_->OnIdle(); ++i) {
  }
}

// Posted messages go first, then a repaint, then a single timer, and the choice starts afresh
// after each, so a message posted by a timer's handler runs before the next timer.
void HeadlessHost::Pump(uint64_t timersDueBy) {
  while (!destroyed_) {
    if (!posted_.empty()) {
      // Copied and removed before the handler runs, since the handler may post more.
      Posted message = posted_.front();
      posted_.pop_front();
      if (message.close) {
        events_->OnClose();
      } else {
        events_->OnCommand(message.command);
      }
    } else if (repaintPending_) {
      // Cleared before painting, so a repaint requested by OnPaint itself is not lost.
      repaintPending_ = false;
      events_->OnPaint();
    } else if (auto id = timers_.TakeDue(std::min(now_, timersDueBy))) {
      events_->OnTimer(*id);
    } else {
      return;
    }
    RunIdle();
  }
}

// From 100, Advance(50) has the target 150: a timer due at 120 moves the clock to 120 and runs on
// the next round, and one due at 160 stays waiting.
void HeadlessHost::Advance(uint64_t ms) {
  const uint64_t target = now_ + ms;
  for (;;) {
    // Handlers may move the clock past the target (a long line of text); timers due after it
    // wait for the next Advance, or the handlers would keep each other going for ever.
    Pump(std::min(now_, target));
    if (destroyed_) return;
    auto next = timers_.NextDue();
    if (!next || *next > target) break;
    MoveClock(*next);
  }
  // Does nothing when handlers have already carried the clock past the target.
  MoveClock(target);
  Pump(target);
}

// Derived from the simulated clock, so runs repeat exactly. At 90000000 ms, 1500 minutes give
// `2000/01/02 01:00`; the day returns to 01 after 28 days.
std::string HeadlessHost::LocalTimeText() {
  const uint64_t minutes = now_ / 60000;
  char text[32];
  std::snprintf(text, sizeof text, "2000/01/%02u %02u:%02u",
                static_cast<unsigned>(1 + minutes / (24 * 60) % 28),
                static_cast<unsigned>(minutes / 60 % 24), static_cast<unsigned>(minutes % 60));
  return text;
}

}  // namespace twd3
