#pragma once

#include <functional>
#include <string>

#include "platform/common/speech_script.h"
#include "platform/player_settings.h"

namespace twd3 {

// --speak in the runner: what the window would read aloud, as "[speak] …" lines among the
// route's output ("\n" between a list's items), and "[speak] stop" where a reading would be cut
// off. A reading lasts until the route's `spoken` event or a stop, so a route shows what auto
// mode waits for. V switches it as it switches the window's speech, and it says so.
class RouteSpeech : public SpeechScript {
 public:
  using Print = std::function<void(const std::string&)>;
  RouteSpeech(const PlayerSettings& settings, Print print);

  // After each event: follows speech switched by V or the menu.
  void Follow();
  // The route's `spoken`: what was being read was heard to its end.
  void Spoken();

 private:
  const PlayerSettings& settings_;
  bool on_;
};

}  // namespace twd3
