#include "platform/sdl/speech_out.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/sdl/kana_readings.h"
#include "platform/sdl/ssip_client.h"

namespace twd3 {
namespace {

using Clock = std::chrono::steady_clock;

// A message the server never says it finished (a voice that lost its sound card) counts as
// being read no longer than this; the rest of the game must not wait on it for good.
Clock::duration ReadingBound(size_t bytes) {
  return std::chrono::seconds(4) + std::chrono::milliseconds(100) * bytes;
}

void Signal(int fd) {
  const uint64_t one = 1;
  (void)!write(fd, &one, sizeof one);
}

void Drain(int fd) {
  uint64_t count = 0;
  (void)!read(fd, &count, sizeof count);
}

// The setting `kana`: yes, no, or auto (anything else).
enum class Kana { kAuto, kAlways, kNever };

Kana KanaOf(std::string_view value) {
  for (const char* yes : {"yes", "on", "1", "true"}) {
    if (value == yes) return Kana::kAlways;
  }
  for (const char* no : {"no", "off", "0", "false"}) {
    if (value == no) return Kana::kNever;
  }
  return Kana::kAuto;
}

// speech-dispatcher, spoken to from a thread of its own.
class SpeechdVoice : public SpeechVoice {
 public:
  SpeechdVoice(const PlayerSettings& settings, SpeechOut::Warn warn);
  ~SpeechdVoice() override;
  SpeechdVoice(const SpeechdVoice&) = delete;
  SpeechdVoice& operator=(const SpeechdVoice&) = delete;

  void Say(const std::string& text) override;
  void Stop() override;
  bool Speaking() override;

 private:
  struct Job {
    bool cancel = false;
    std::string text;
  };
  // More than this waiting to be read (a fast-forward) drops the oldest.
  static constexpr size_t kMaxWaiting = 32;

  void Push(Job job);
  void Work();

  const std::string language_;
  const std::string voice_;
  const int rate_;
  const Kana kana_;
  SpeechOut::Warn warn_;
  int workFd_ = -1;  // an eventfd: jobs wait
  int stopFd_ = -1;  // an eventfd: the object goes; every wait of the thread ends

  std::mutex mutex_;
  std::deque<Job> jobs_;
  bool connected_ = false;
  bool working_ = false;  // the thread has jobs in hand
  int queued_ = 0;        // messages the server has not finished
  Clock::time_point queuedUntil_;  // past this a silent server is done
  std::thread thread_;
};

SpeechdVoice::SpeechdVoice(const PlayerSettings& settings, SpeechOut::Warn warn)
    : language_(settings.speechLanguage),
      voice_(settings.speechVoice),
      rate_(settings.speechRate),
      kana_(KanaOf(settings.speechKana)),
      warn_(std::move(warn)),
      workFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      stopFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (workFd_ < 0 || stopFd_ < 0) {
    warn_("no speech: no event descriptor for its thread");
    return;
  }
  thread_ = std::thread([this] { Work(); });
}

SpeechdVoice::~SpeechdVoice() {
  // The thread waits on nothing but with stopFd_ beside it: it ends at once.
  if (thread_.joinable()) {
    Signal(stopFd_);
    thread_.join();
  }
  if (workFd_ >= 0) close(workFd_);
  if (stopFd_ >= 0) close(stopFd_);
}

void SpeechdVoice::Say(const std::string& text) {
  Push(Job{false, text});
}

void SpeechdVoice::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
  }
  Push(Job{true, {}});
}

bool SpeechdVoice::Speaking() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!connected_) return false;
  if (working_) return true;
  for (const Job& job : jobs_) {
    if (!job.cancel) return true;
  }
  return queued_ > 0 && Clock::now() < queuedUntil_;
}

void SpeechdVoice::Push(Job job) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.size() >= kMaxWaiting) jobs_.pop_front();
    jobs_.push_back(std::move(job));
  }
  Signal(workFd_);
}

void SpeechdVoice::Work() {
  std::string error;
  std::unique_ptr<SsipClient> client = SsipClient::Connect(stopFd_, error);
  auto stopping = [this] {
    pollfd p{stopFd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  };
  if (!client) {
    if (!stopping()) warn_("no speech: speech-dispatcher did not answer (" + error + ")");
    return;
  }
  // A language, voice or rate the server refuses leaves its own; only silence ends speech.
  client->Command("SET self CLIENT_NAME user:twd3:text");
  client->Command("SET self PRIORITY message");
  client->Command("SET self LANGUAGE " + language_);
  if (!voice_.empty()) client->Command("SET self SYNTHESIS_VOICE " + voice_);
  client->Command("SET self RATE " + std::to_string(rate_));
  // The server tells when it finished a message.
  const bool notified = client->Command("SET self NOTIFICATION ALL on");
  bool kana = kana_ == Kana::kAlways;
  std::vector<std::string> module;
  if (kana_ == Kana::kAuto && language_.starts_with("ja") &&
      client->Command("GET OUTPUT_MODULE", &module)) {
    kana = !module.empty() && module.front().starts_with("espeak");
  }
  if (client->Lost()) {
    if (!stopping()) warn_("no speech: speech-dispatcher did not answer");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = true;
  }
  KanaReadings readings;
  std::map<int, size_t> unfinished;  // message id: its size
  std::vector<SsipClient::Event> events;
  for (bool lost = false; !lost;) {
    pollfd p[3] = {{stopFd_, POLLIN, 0}, {workFd_, POLLIN, 0}, {client->Fd(), POLLIN, 0}};
    // While messages are unfinished, wake now and then to let a silent server's lapse.
    if (poll(p, 3, unfinished.empty() ? -1 : 500) < 0 && errno != EINTR) break;
    if (p[0].revents & POLLIN) break;
    std::deque<Job> jobs;
    if (p[1].revents & POLLIN) {
      Drain(workFd_);
      std::lock_guard<std::mutex> lock(mutex_);
      jobs.swap(jobs_);
      working_ = !jobs.empty();
    }
    for (Job& job : jobs) {
      if (job.cancel) {
        client->Command("CANCEL self");
        unfinished.clear();
      } else {
        if (kana) {
          job.text = readings.Convert(job.text, error);
          if (!error.empty()) warn_(error);
          error.clear();
        }
        const int id = client->Speak(job.text);
        if (id >= 0 && notified) unfinished[id] = job.text.size();
      }
      if (client->Lost()) break;
    }
    events.clear();
    if (!client->Pump(0, events)) {
      if (!stopping()) warn_("speech stopped: speech-dispatcher no longer answers");
      lost = true;
    }
    for (const SsipClient::Event& event : events) {
      if (event.kind != SsipClient::Event::kBegin) unfinished.erase(event.message);
    }
    size_t left = 0;
    for (const auto& [id, bytes] : unfinished) left += bytes;
    std::lock_guard<std::mutex> lock(mutex_);
    working_ = false;
    // Each sign from the server gives what is left its time again.
    if (!jobs.empty() || !events.empty()) queuedUntil_ = Clock::now() + ReadingBound(left);
    queued_ = lost ? 0 : static_cast<int>(unfinished.size());
    if (lost) connected_ = false;
  }
  client->Quit();
  std::lock_guard<std::mutex> lock(mutex_);
  connected_ = false;
}

}  // namespace

SpeechOut::SpeechOut(const PlayerSettings& settings, Warn warn)
    : SpeechScript(std::make_unique<SpeechdVoice>(settings, std::move(warn))) {}

}  // namespace twd3
