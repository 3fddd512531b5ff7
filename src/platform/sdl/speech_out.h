#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/player_settings.h"
#include "platform/text_sink.h"

namespace twd3 {

// Reads the text aloud through speech-dispatcher (libspeechd): each text, a choice's options,
// the slot menu's rows and message boxes. The connection is made and used on a thread of its
// own, so a missing or stuck speech-dispatcher never holds up the game; it is told once through
// `warn`. SPEECHD_ADDRESS chooses the server, as for every client of the library.
class SpeechOut : public TextSink {
 public:
  using Warn = std::function<void(const std::string&)>;
  SpeechOut(const PlayerSettings& settings, Warn warn);
  ~SpeechOut() override;
  SpeechOut(const SpeechOut&) = delete;
  SpeechOut& operator=(const SpeechOut&) = delete;

  void Text(const std::string& text, const std::string&, int) override { Say(text); }
  void Choice(const std::vector<std::string>& options) override;
  // The option taken ends the reading of the options.
  void Chosen(int) override { Advanced(); }
  void Box(const std::string& text) override { Say(text); }
  void Caption(const std::string&) override {}
  void Menu(const std::vector<std::string>& rows) override;
  // A click or a new page: what is being read stops, and so does what waits to be read.
  void Advanced() override;

 private:
  struct Job {
    bool cancel = false;
    std::string text;
  };
  // More than this waiting to be read (a fast-forward) drops the oldest.
  static constexpr size_t kMaxWaiting = 32;

  void Say(const std::string& text);
  void Push(Job job);
  void Work();

  const std::string language_;
  const std::string voice_;
  const int rate_;
  Warn warn_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace twd3
