#pragma once

namespace twd3 {

class EngineWindow;

// Tints sceneSurface in place and copies it to screenSurface (the window is not touched).
void ApplyTint(EngineWindow& w, int red, int green, int blue);
// The same with the current tint, when the tint filter is on.
void ApplyTintIfOn(EngineWindow& w);
// Inverts sceneSurface, copies it to screenSurface and presents it.
void ApplyNegative(EngineWindow& w);

}  // namespace twd3
