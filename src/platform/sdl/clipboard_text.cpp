#include "platform/sdl/clipboard_text.h"

#include <SDL.h>

namespace twd3 {

void ClipboardText::Put(const std::string& text) {
  // Without a clipboard (no display server) there is nothing to tell the player. The primary
  // selection too: X and Wayland look-up tools watch either.
  SDL_SetClipboardText(text.c_str());
  SDL_SetPrimarySelectionText(text.c_str());
}

void ClipboardText::Text(const std::string& text, const std::string&, int) {
  Put(text);
}

void ClipboardText::Choice(const std::vector<std::string>& options) {
  std::string text;
  for (size_t i = 0; i < options.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += options[i];
  }
  if (!text.empty()) Put(text);
}

}  // namespace twd3
