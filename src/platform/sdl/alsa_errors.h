#pragma once

namespace twd3 {

// Keeps libasound's own lines about a failed search for a sound card off standard error.
void QuietAlsaErrors();

}  // namespace twd3
