#include "platform/sdl/speech_out.h"

#include <memory>

namespace twd3 {
namespace {

// A page has no speech-dispatcher: the text goes to its file or the clipboard, not to a voice.
class NoVoice : public SpeechVoice {
 public:
  explicit NoVoice(const SpeechOut::Warn& warn) {
    if (warn) warn("twd3: this build reads nothing aloud");
  }
  void Say(const std::string&) override {}
  void Stop() override {}
  bool Speaking() override { return false; }
};

}  // namespace

SpeechOut::SpeechOut(const PlayerSettings&, Warn warn)
    : SpeechScript(std::make_unique<NoVoice>(warn)) {}

}  // namespace twd3
