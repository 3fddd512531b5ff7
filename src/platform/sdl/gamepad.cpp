#include "platform/sdl/gamepad.h"

namespace twd3 {

Gamepads::Gamepads() {
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
  for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::HandleDevice(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    // Arrivals carry the device index, removals the instance id.
    SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
    if (controller == nullptr) return true;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (!open_.emplace(id, controller).second) SDL_GameControllerClose(controller);
    return true;
  }
  if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    if (auto it = open_.find(e.cdevice.which); it != open_.end()) {
      SDL_GameControllerClose(it->second);
      open_.erase(it);
    }
    return true;
  }
  return false;
}

std::optional<PadButton> Gamepads::Button(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::kA;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::kB;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::kX;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::kY;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::kStart;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::kBack;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::kLB;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::kRB;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::kRight;
    default:
      return std::nullopt;
  }
}

}  // namespace twd3
