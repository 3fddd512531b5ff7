#pragma once

#include <memory>
#include <vector>

#include "platform/text_sink.h"

namespace twd3 {

// Every text output the player turned on (file, socket, clipboard, speech), heard as one. The
// host is given a sink only when there is at least one, so with all off the engine does nothing.
class TextFanout : public TextSink {
 public:
  void Add(std::unique_ptr<TextSink> sink) { sinks_.push_back(std::move(sink)); }
  bool Empty() const { return sinks_.empty(); }
  TextSink* OrNull() { return sinks_.empty() ? nullptr : this; }

  void Text(const std::string& text, const std::string& file, int line) override {
    for (auto& s : sinks_) s->Text(text, file, line);
  }
  void TextAt(const std::string& text, const std::string& file, int line, const std::string& at,
              const std::string& drawn) override {
    for (auto& s : sinks_) s->TextAt(text, file, line, at, drawn);
  }
  void TranslatedTextAt(const std::string& text, const std::string& original,
                        const std::string& file, int line, const std::string& at) override {
    for (auto& s : sinks_) s->TranslatedTextAt(text, original, file, line, at);
  }
  void Choice(const std::vector<std::string>& options) override {
    for (auto& s : sinks_) s->Choice(options);
  }
  void Chosen(int index) override {
    for (auto& s : sinks_) s->Chosen(index);
  }
  void Box(const std::string& text) override {
    for (auto& s : sinks_) s->Box(text);
  }
  void Answered(bool yes) override {
    for (auto& s : sinks_) s->Answered(yes);
  }
  void Caption(const std::string& text) override {
    for (auto& s : sinks_) s->Caption(text);
  }
  void Menu(const std::vector<std::string>& rows) override {
    for (auto& s : sinks_) s->Menu(rows);
  }
  void Advanced() override {
    for (auto& s : sinks_) s->Advanced();
  }
  void Highlighted(const std::string& item) override {
    for (auto& s : sinks_) s->Highlighted(item);
  }
  void PageTurned() override {
    for (auto& s : sinks_) s->PageTurned();
  }
  void Repeat() override {
    for (auto& s : sinks_) s->Repeat();
  }
  bool Speaking() override {
    bool speaking = false;
    for (auto& s : sinks_) speaking = s->Speaking() || speaking;
    return speaking;
  }

 private:
  std::vector<std::unique_ptr<TextSink>> sinks_;
};

}  // namespace twd3
