#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/player_settings.h"
#include "platform/text_sink.h"

namespace twd3 {

// Reads the text aloud through speech-dispatcher: each text, a choice's options and the slot
// menu's rows (each list as one message, so that no item cuts off the one before), the item
// highlighted, message boxes. Messages queue behind one another ("message" priority); only the
// player's click, the option taken or a new highlight stops them. The connection is made and used
// on a thread of its own whose every wait is bounded and broken off when the object goes, so a
// missing or stuck speech-dispatcher never holds up the game or its end; it is told once through
// `warn`, from that thread. SPEECHD_ADDRESS chooses the server.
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
  void Highlighted(const std::string& item) override;
  // Reads again what was read since the player's last click.
  void Repeat() override;
  // Something is still being read, or waits to be: auto mode lets it end.
  bool Speaking() override;

  // A word of the program's own ("読み上げ オン"): stops what is being read and is not repeated.
  void Announce(const std::string& text);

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
  const PlayerSettings::Kana kana_;
  Warn warn_;
  int workFd_ = -1;  // an eventfd: jobs wait
  int stopFd_ = -1;  // an eventfd: the object goes; every wait of the thread ends
  std::vector<std::string> sinceClick_;  // the main thread's: what Repeat reads

  std::mutex mutex_;
  std::deque<Job> jobs_;
  bool connected_ = false;
  bool working_ = false;  // the thread has jobs in hand
  int queued_ = 0;        // messages the server has not finished
  std::chrono::steady_clock::time_point queuedUntil_;  // past this a silent server is done
  std::thread thread_;
};

}  // namespace twd3
