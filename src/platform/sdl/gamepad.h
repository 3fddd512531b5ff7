#pragma once

#include <SDL.h>

#include <map>
#include <optional>

#include "platform/window.h"

namespace twd3 {

// The game controllers plugged in, opened as they arrive and closed as they leave (SDL reports
// the ones present at start as arrivals too). Without the controller subsystem there are none.
class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // An arrival or a removal; true when the event was one.
  bool HandleDevice(const SDL_Event& e);
  // The button of a button event, when it is one the game knows.
  static std::optional<PadButton> Button(uint8_t sdlButton);
  int Count() const { return static_cast<int>(open_.size()); }

 private:
  bool started_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace twd3
