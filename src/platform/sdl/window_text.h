#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/common/text_fanout.h"
#include "platform/common/text_out_file.h"
#include "platform/player_settings.h"
#include "platform/text_sink.h"

namespace twd3 {

class SpeechOut;

// The window's text outputs: the file and the socket both programs have, the clipboard and
// speech. Sink() is nothing while all are off, so the engine gathers no text then.
class WindowText : public TextSink {
 public:
  using Warn = std::function<void(const std::string&)>;
  // Opens what the settings ask for; what cannot start is one warning and the game goes on.
  // `outMode`: whether settings.textOutPath is this run's file or the player's reading log.
  WindowText(const PlayerSettings& settings, Warn warn,
             TextOutFile::Mode outMode = TextOutFile::Mode::kReplace);
  ~WindowText() override;
  WindowText(const WindowText&) = delete;
  WindowText& operator=(const WindowText&) = delete;

  // The player changed the settings (speech switched on or off from the menu or the key).
  void Apply(const PlayerSettings& settings);
  TextSink* Sink();

  void Text(const std::string& text, const std::string& file, int line) override;
  void Choice(const std::vector<std::string>& options) override;
  void Chosen(int index) override;
  void Box(const std::string& text) override;
  void Answered(bool yes) override;
  void Caption(const std::string& text) override;
  void Menu(const std::vector<std::string>& rows) override;
  void Advanced() override;

 private:
  Warn warn_;
  TextFanout shared_;  // the file, the socket, the clipboard
  std::unique_ptr<SpeechOut> speech_;
  std::string speechKey_;  // the speech settings speech_ was made with
};

}  // namespace twd3
