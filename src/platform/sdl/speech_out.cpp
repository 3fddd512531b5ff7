#include "platform/sdl/speech_out.h"

#include <dlfcn.h>
#include <speech-dispatcher/libspeechd.h>

#include <cstdlib>
#include <string>
#include <type_traits>

namespace twd3 {
namespace {

// libspeechd, loaded the first time speech is switched on: few players ever do, and the rest
// need not load it at every start. Kept for the rest of the run.
struct Speechd {
  decltype(&spd_open2) open2 = nullptr;
  decltype(&spd_set_language) setLanguage = nullptr;
  decltype(&spd_set_synthesis_voice) setVoice = nullptr;
  decltype(&spd_set_voice_rate) setRate = nullptr;
  decltype(&spd_cancel) cancel = nullptr;
  decltype(&spd_say) say = nullptr;
  decltype(&spd_close) close = nullptr;
  std::string error;  // why it could not be loaded

  Speechd() {
    void* lib = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      error = why ? why : "libspeechd.so.2 could not be loaded";
      return;
    }
    auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(lib, name));
      if (!function && error.empty()) error = std::string("libspeechd.so.2 lacks ") + name;
    };
    find(open2, "spd_open2");
    find(setLanguage, "spd_set_language");
    find(setVoice, "spd_set_synthesis_voice");
    find(setRate, "spd_set_voice_rate");
    find(cancel, "spd_cancel");
    find(say, "spd_say");
    find(close, "spd_close");
  }
};

const Speechd& Library() {
  static const Speechd library;
  return library;
}

}  // namespace

SpeechOut::SpeechOut(const PlayerSettings& settings, Warn warn)
    : language_(settings.speechLanguage),
      voice_(settings.speechVoice),
      rate_(settings.speechRate),
      warn_(std::move(warn)),
      thread_([this] { Work(); }) {}

SpeechOut::~SpeechOut() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SpeechOut::Say(const std::string& text) {
  if (!text.empty()) Push(Job{false, text});
}

void SpeechOut::Choice(const std::vector<std::string>& options) {
  for (const std::string& option : options) Say(option);
}

void SpeechOut::Menu(const std::vector<std::string>& rows) {
  Advanced();
  for (const std::string& row : rows) Say(row);
}

void SpeechOut::Advanced() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
  }
  Push(Job{true, {}});
}

void SpeechOut::Push(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.size() >= kMaxWaiting) jobs_.pop_front();
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SpeechOut::Work() {
  const Speechd& spd = Library();
  SPDConnection* connection = nullptr;
  bool failed = false;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (failed) continue;
    if (!connection) {
      if (!spd.error.empty()) {
        failed = true;
        warn_("no speech: " + spd.error);
        continue;
      }
      char* error = nullptr;
      // No address: the library takes SPEECHD_ADDRESS, else its own socket.
      connection = spd.open2("twd3", "text", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
      if (!connection) {
        failed = true;
        warn_(std::string("no speech: speech-dispatcher did not answer") +
              (error ? std::string(" (") + error + ")" : std::string()));
        std::free(error);
        continue;
      }
      spd.setLanguage(connection, language_.c_str());
      if (!voice_.empty()) spd.setVoice(connection, voice_.c_str());
      spd.setRate(connection, rate_);
    }
    if (job.cancel) {
      spd.cancel(connection);
    } else {
      spd.say(connection, SPD_TEXT, job.text.c_str());
    }
  }
  if (connection) spd.close(connection);
}

}  // namespace twd3
