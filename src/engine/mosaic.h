#pragma once

#include <cstdint>

namespace twd3 {

class Engine;

// The window in blocks of 160, 80, 40 and 20 pixels of screenSurface, one size every `intervalMs`,
// then screenSurface itself. Clicks meanwhile do not count.
void MosaicIn(Engine& e, uint32_t intervalMs);

// The window in blocks of 20, 40, 80 and 160 pixels of screenSurface, one size every
// `intervalMs`; the coarsest stays on the window. Clicks meanwhile do not count.
void MosaicOut(Engine& e, uint32_t intervalMs);

}  // namespace twd3
