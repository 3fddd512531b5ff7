#pragma once

#include <cstdint>

namespace twd3 {

// The scenario's random numbers: the classic C runtime generator, 0..32767, seeded with the time
// at every engine reset.
struct ScriptRandom {
  uint32_t state = 1;
  void Seed(uint32_t seed) { state = seed; }
  int32_t Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  }
};

}  // namespace twd3
