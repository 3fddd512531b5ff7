#include "platform/sdl/speech_out.h"

#include <speech-dispatcher/libspeechd.h>

#include <cstdlib>

namespace twd3 {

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
      char* error = nullptr;
      // No address: the library takes SPEECHD_ADDRESS, else its own socket.
      connection = spd_open2("twd3", "text", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
      if (!connection) {
        failed = true;
        warn_(std::string("no speech: speech-dispatcher did not answer") +
              (error ? std::string(" (") + error + ")" : std::string()));
        std::free(error);
        continue;
      }
      spd_set_language(connection, language_.c_str());
      if (!voice_.empty()) spd_set_synthesis_voice(connection, voice_.c_str());
      spd_set_voice_rate(connection, rate_);
    }
    if (job.cancel) {
      spd_cancel(connection);
    } else {
      spd_say(connection, SPD_TEXT, job.text.c_str());
    }
  }
  if (connection) spd_close(connection);
}

}  // namespace twd3
