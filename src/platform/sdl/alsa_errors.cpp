#include "platform/sdl/alsa_errors.h"

#include <alsa/asoundlib.h>

namespace twd3 {
namespace {

// libasound writes each step of its failed search for a sound card on standard error, eight
// lines before SDL gives up on it; the one line of our own says all the player needs to know.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsaErrors() {
  snd_lib_error_set_handler(IgnoreAlsaError);
}

}  // namespace twd3
