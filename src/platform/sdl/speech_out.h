#pragma once

#include <functional>
#include <string>

#include "platform/common/speech_script.h"
#include "platform/player_settings.h"

namespace twd3 {

// Reads the text aloud through speech-dispatcher, in the language, voice and rate of the
// settings, with kanji read as kana where the voice cannot read them. The connection is made
// and used on a thread of its own whose every wait is bounded and broken off when the object
// goes, so a missing or stuck speech-dispatcher never holds up the game or its end; it is told
// once through `warn`, from that thread. SPEECHD_ADDRESS chooses the server.
class SpeechOut : public SpeechScript {
 public:
  using Warn = std::function<void(const std::string&)>;
  SpeechOut(const PlayerSettings& settings, Warn warn);
};

}  // namespace twd3
