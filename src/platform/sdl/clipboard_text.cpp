#include "platform/sdl/clipboard_text.h"

#include <SDL.h>

namespace twd3 {

void ClipboardText::Text(const std::string& text, const std::string&, int) {
  // Without a clipboard (no display server) there is nothing to tell the player.
  SDL_SetClipboardText(text.c_str());
}

}  // namespace twd3
