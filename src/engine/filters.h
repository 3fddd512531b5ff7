#pragma once

namespace twd3 {

class Engine;

// Tints sceneSurface in place and copies it to screenSurface (the window is not touched).
void ApplyTint(Engine& e, int red, int green, int blue);
// The same with the current tint, when the tint filter is on.
void ApplyTintIfOn(Engine& e);
// Inverts sceneSurface, copies it to screenSurface and presents it.
void ApplyNegative(Engine& e);

}  // namespace twd3
