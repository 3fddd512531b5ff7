#include "headless/route_speech.h"

#include <memory>

#include "platform/common/dialog_log.h"

namespace twd3 {
namespace {

class RouteVoice : public SpeechVoice {
 public:
  explicit RouteVoice(RouteSpeech::Print print) : print_(std::move(print)) {}
  void Say(const std::string& text) override {
    if (!on) return;
    print_("[speak] " + EscapeDialogText(text));
    reading = true;
  }
  void Stop() override {
    if (on && reading) print_("[speak] stop");
    reading = false;
  }
  bool Speaking() override { return on && reading; }

  bool on = true;
  bool reading = false;

 private:
  RouteSpeech::Print print_;
};

}  // namespace

RouteSpeech::RouteSpeech(const PlayerSettings& settings, Print print)
    : SpeechScript(std::make_unique<RouteVoice>(std::move(print))),
      settings_(settings),
      on_(settings.speak) {
  static_cast<RouteVoice&>(Voice()).on = on_;
}

void RouteSpeech::Follow() {
  if (settings_.speak == on_) return;
  auto& voice = static_cast<RouteVoice&>(Voice());
  on_ = settings_.speak;
  if (on_) voice.on = true;
  Announce(on_ ? "読み上げ オン" : "読み上げ オフ");
  if (!on_) {
    voice.on = false;
    voice.reading = false;
  }
}

void RouteSpeech::Spoken() {
  static_cast<RouteVoice&>(Voice()).reading = false;
}

}  // namespace twd3
