#include "platform/sdl/window_text.h"

#include "platform/common/text_outputs.h"
#include "platform/sdl/clipboard_text.h"
#include "platform/sdl/speech_out.h"

namespace twd3 {

WindowText::WindowText(const PlayerSettings& settings, Warn warn, TextOutFile::Mode outMode)
    : warn_(std::move(warn)) {
  const std::string error = OpenTextOutputs(settings, shared_, warn_, outMode);
  if (!error.empty()) warn_(error);
  if (settings.copyText) shared_.Add(std::make_unique<ClipboardText>());
  Apply(settings);
}

WindowText::~WindowText() = default;

void WindowText::Apply(const PlayerSettings& s) {
  const std::string key =
      s.speechLanguage + '\n' + s.speechVoice + '\n' + std::to_string(s.speechRate);
  if (!s.speak) {
    speech_.reset();
  } else if (!speech_ || key != speechKey_) {
    speech_ = std::make_unique<SpeechOut>(s, warn_);
  }
  speechKey_ = key;
}

TextSink* WindowText::Sink() {
  return shared_.Empty() && !speech_ ? nullptr : this;
}

void WindowText::Text(const std::string& text, const std::string& file, int line) {
  shared_.Text(text, file, line);
  if (speech_) speech_->Text(text, file, line);
}
void WindowText::Choice(const std::vector<std::string>& options) {
  shared_.Choice(options);
  if (speech_) speech_->Choice(options);
}
void WindowText::Chosen(int index) {
  shared_.Chosen(index);
  if (speech_) speech_->Chosen(index);
}
void WindowText::Box(const std::string& text) {
  shared_.Box(text);
  if (speech_) speech_->Box(text);
}
void WindowText::Answered(bool yes) {
  shared_.Answered(yes);
  if (speech_) speech_->Answered(yes);
}
void WindowText::Caption(const std::string& text) {
  shared_.Caption(text);
  if (speech_) speech_->Caption(text);
}
void WindowText::Menu(const std::vector<std::string>& rows) {
  shared_.Menu(rows);
  if (speech_) speech_->Menu(rows);
}
void WindowText::Advanced() {
  shared_.Advanced();
  if (speech_) speech_->Advanced();
}

}  // namespace twd3
