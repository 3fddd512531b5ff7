#pragma once

#include "platform/clock.h"
#include "platform/game_folder.h"
#include "platform/media_device.h"
#include "platform/player_settings.h"
#include "platform/text_sink.h"
#include "platform/window.h"

namespace twd3 {

// Everything the engine needs from the platform, handed out as one small interface per concern
// (a port layer with managers). The SDL host drives a real window; the headless host a virtual
// clock and a scripted player.
class Host {
 public:
  virtual ~Host() = default;

  virtual HostClock& Clock() = 0;
  virtual HostWindow& Window() = 0;
  // The game folder: every file the engine reads or writes.
  virtual GameFolder& Folder() = 0;
  virtual MediaDevice& Media() = 0;

  // The system-wide single-instance lock; false when another copy holds it.
  virtual bool AcquireInstanceLock() = 0;

  // The player's settings. The window keeps them in settings.ini once SaveSettings is called;
  // the headless runner takes them from its command line and keeps nothing.
  virtual PlayerSettings& Settings() = 0;
  virtual void SaveSettings() {}

  // Who hears the text the player reads; none unless the program sets one.
  TextSink* Text() const { return textSink_; }
  void SetTextSink(TextSink* sink) { textSink_ = sink; }

 private:
  TextSink* textSink_ = nullptr;
};

}  // namespace twd3
