#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/game_folder.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// The byte every .scp file is XORed with; the same XOR undoes it.
inline constexpr uint8_t kScrambleKey = 0x5A;

// Reads 0.txt/0.scp, 1.txt/1.scp … into one case-folded buffer. False when there is no 0.txt
// and no 0.scp (the buffer is then empty).
bool LoadScenario(const GameFolder& folder, ScenarioBuffer& out);

// Appends one file's bytes to `out` as the loader stores them: text-mode translation for .txt,
// unscrambling for .scp, then upper-casing of single-byte letters outside two-byte characters.
// `pendingTrail` carries a lead byte's protection over to the next byte (and the next file).
void AppendScenarioFile(std::span<const uint8_t> file, bool scrambled, bool& pendingTrail,
                        std::vector<uint8_t>& out);

}  // namespace twd3
