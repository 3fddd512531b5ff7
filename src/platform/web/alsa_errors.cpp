#include "platform/sdl/alsa_errors.h"

namespace twd3 {

// A page's sound is the browser's: there is no libasound to quiet.
void QuietAlsaErrors() {}

}  // namespace twd3
