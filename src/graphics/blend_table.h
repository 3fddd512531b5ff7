#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "graphics/pixel_view.h"

namespace twd3 {

// Entry [i * 256 + j] is i * j / 255, rounded down.
using BlendTable = std::array<uint8_t, 256 * 256>;
BlendTable MakeBlendTable();

// One crossfade frame with factor a (0…255): every byte becomes
// table[next][a] + table[previous][255 - a]. The pictures should have one size; only the part
// all three share is written.
void CrossfadeFrame(ConstPixelView next, ConstPixelView previous, PixelView out, int a);
// The same through the table, byte by byte: the reference the fast version must equal.
void CrossfadeFrameWithTable(const BlendTable& table, ConstPixelView next, ConstPixelView previous,
                             PixelView out, int a);

// The byte loop of CrossfadeFrame.
void CrossfadeBytes(const uint8_t* next, const uint8_t* previous, uint8_t* out, size_t count,
                    int a);

}  // namespace twd3
