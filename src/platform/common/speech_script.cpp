#include "platform/common/speech_script.h"

namespace twd3 {

std::string SpeechScript::Lines(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    if (item.empty()) continue;
    if (!out.empty()) out += '\n';
    out += item;
  }
  return out;
}

void SpeechScript::Say(const std::string& text) {
  if (text.empty()) return;
  page_.push_back(text);
  voice_->Say(text);
}

void SpeechScript::Instead(const std::string& text) {
  if (text.empty()) return;
  voice_->Stop();
  voice_->Say(text);
}

void SpeechScript::Chosen(int) {
  page_.clear();
  Advanced();
}

void SpeechScript::Menu(const std::vector<std::string>& rows) {
  page_.clear();
  Advanced();
  Say(Lines(rows));
}

void SpeechScript::Advanced() {
  voice_->Stop();
}

void SpeechScript::Highlighted(const std::string& item) {
  Instead(item);
}

void SpeechScript::Repeat() {
  Instead(Lines(page_));
}

void SpeechScript::Announce(const std::string& text) {
  Instead(text);
}

}  // namespace twd3
