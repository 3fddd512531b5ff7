#include "platform/headless/headless_host.h"

#include <ctime>
#include <sstream>

namespace twd3 {

std::string EscapeOutput(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

HeadlessHost::HeadlessHost(Options options)
    : options_(std::move(options)), folder_(options_.gameDir) {}

HeadlessHost::~HeadlessHost() = default;

int64_t HeadlessHost::WallSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void HeadlessHost::Print(const std::string& line) {
  std::fputs(line.c_str(), options_.out);
  std::fputc('\n', options_.out);
  std::fflush(options_.out);
}

void HeadlessHost::MoveClock(uint64_t to) {
  if (to > now_) now_ = to;
  if (now_ > options_.limitMs) {
    // The time limit ends the run wherever it is, even inside a long wait of the engine.
    std::fflush(options_.out);
    if (options_.mediaLog) std::fflush(options_.mediaLog);
    std::_Exit(3);
  }
}

void HeadlessHost::Sleep(uint32_t ms) { MoveClock(now_ + ms); }

void HeadlessHost::SetTimer(int id, uint32_t periodMs) {
  if (id < 0 || id >= static_cast<int>(std::size(timers_))) return;
  if (periodMs == 0) periodMs = 1;
  timers_[id] = Timer{periodMs, now_ + periodMs};
}

void HeadlessHost::KillTimer(int id) {
  if (id < 0 || id >= static_cast<int>(std::size(timers_))) return;
  timers_[id].reset();
}

void HeadlessHost::PostClose() { posted_.push_back({true, 0}); }
void HeadlessHost::PostCommand(int id) { posted_.push_back({false, id}); }

void HeadlessHost::MessageBox(const std::string& caption, const std::string& text) {
  Print("[box] " + EscapeOutput(caption) + " | " + EscapeOutput(text));
}

bool HeadlessHost::AskYesNo(const std::string& caption, const std::string& text) {
  bool yes = true;
  if (!answers_.empty()) {
    yes = answers_.front();
    answers_.pop_front();
  }
  Print("[ask] " + EscapeOutput(caption) + " | " + EscapeOutput(text) + (yes ? " -> yes" : " -> no"));
  return yes;
}

void HeadlessHost::CreateWindow(const std::string& captionUtf8, const MenuModel&) {
  caption_ = captionUtf8;
}

bool HeadlessHost::AcquireInstanceLock() {
  if (!options_.singleInstance) return true;
  lock_ = std::make_unique<InstanceLock>(options_.lockPath);
  // A system without a usable lock file cannot guard; the game still starts.
  return lock_->Acquire() != InstanceLock::Result::kHeldElsewhere;
}

void HeadlessHost::EndMedia(const std::string& name) { endedMedia_.insert(name); }

std::string HeadlessHost::SendMedia(const std::string& command) {
  if (options_.mediaLog) {
    std::fputs(command.c_str(), options_.mediaLog);
    std::fputc('\n', options_.mediaLog);
    std::fflush(options_.mediaLog);
  }
  std::istringstream words(command);
  std::string verb, name;
  words >> verb >> name;
  if (verb == "play") endedMedia_.erase(name);
  if (verb == "status") return endedMedia_.count(name) ? "stopped" : "playing";
  return {};
}

std::optional<uint64_t> HeadlessHost::NextTimerDue() const {
  std::optional<uint64_t> next;
  for (const auto& t : timers_) {
    if (t && (!next || t->due < *next)) next = t->due;
  }
  return next;
}

std::optional<int> HeadlessHost::TakeDueTimer() {
  int pick = -1;
  for (int id = 0; id < static_cast<int>(std::size(timers_)); ++id) {
    const auto& t = timers_[id];
    if (t && t->due <= now_ && (pick < 0 || t->due < timers_[pick]->due)) pick = id;
  }
  if (pick < 0) return std::nullopt;
  // Ticks missed while a handler ran are not made up: the next stays on the timer's rhythm.
  Timer& t = *timers_[pick];
  t.due += ((now_ - t.due) / t.period + 1) * t.period;
  return pick;
}

void HeadlessHost::RunIdle() {
  // The idle hook asks to run again while it finds work (a stopwatch wait that ended).
  for (int i = 0; i < 10000 && !destroyed_ && events_->OnIdle(); ++i) {
  }
}

void HeadlessHost::Pump() {
  while (!destroyed_) {
    if (!posted_.empty()) {
      Posted message = posted_.front();
      posted_.pop_front();
      if (message.close) {
        events_->OnClose();
      } else {
        events_->OnCommand(message.command);
      }
    } else if (repaintPending_) {
      repaintPending_ = false;
      events_->OnPaint();
    } else if (auto id = TakeDueTimer()) {
      events_->OnTimer(*id);
    } else {
      return;
    }
    RunIdle();
  }
}

void HeadlessHost::Advance(uint64_t ms) {
  const uint64_t target = now_ + ms;
  for (;;) {
    Pump();
    if (destroyed_) return;
    auto next = NextTimerDue();
    if (!next || *next > target) break;
    MoveClock(*next);
  }
  MoveClock(target);
  Pump();
}

}  // namespace twd3
