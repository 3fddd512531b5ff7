#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/text_sink.h"

namespace twd3 {

// Where the words go to be heard: speech-dispatcher in the window, the route's lines in the
// runner.
class SpeechVoice {
 public:
  virtual ~SpeechVoice() = default;
  // Read after whatever is being read (never cutting it off).
  virtual void Say(const std::string& text) = 0;
  // What is being read stops, and so does what waits to be read.
  virtual void Stop() = 0;
  virtual bool Speaking() = 0;
};

// What is read aloud, and when: each text, a choice's options and the slot menu's rows (each list
// as one message, so that no item cuts off the one before), the item highlighted, message boxes.
// Messages queue behind one another; only the player's click, the option taken, the slot menu, a
// new highlight or the page asked for again stops them.
class SpeechScript : public TextSink {
 public:
  explicit SpeechScript(std::unique_ptr<SpeechVoice> voice) : voice_(std::move(voice)) {}

  void Text(const std::string& text, const std::string&, int) override { Say(text); }
  void Choice(const std::vector<std::string>& options) override { Say(Lines(options)); }
  // The option taken ends the reading of the options, and they leave the screen.
  void Chosen(int) override;
  void Box(const std::string& text) override { Say(text); }
  void Caption(const std::string&) override {}
  void Menu(const std::vector<std::string>& rows) override;
  void Advanced() override;
  void Highlighted(const std::string& item) override;
  void PageTurned() override { page_.clear(); }
  // Reads again what was read of the page on the screen (not the highlight).
  void Repeat() override;
  bool Speaking() override { return voice_->Speaking(); }

  // A word of the program's own ("読み上げ オン"): stops what is being read and is not repeated.
  void Announce(const std::string& text);

  // The items of a list, one a line.
  static std::string Lines(const std::vector<std::string>& items);

 protected:
  SpeechVoice& Voice() { return *voice_; }

 private:
  void Say(const std::string& text);
  void Instead(const std::string& text);

  std::unique_ptr<SpeechVoice> voice_;
  std::vector<std::string> page_;  // what Repeat reads
};

}  // namespace twd3
