#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace twd3 {

// Which text waits of the scenario the player has gone past, for the skip that stops at text not
// yet read. A wait is known by its byte position in the scenario, and the positions by the
// scenario they belong to: a changed scenario starts afresh.
struct ReadTextState {
  std::set<int64_t> positions;
  uint64_t scenarioKey = 0;
  // The scenario's size when the memory was read, which bounds the positions in its file.
  int64_t scenarioBytes = 0;
  bool loaded = false;
  // Some positions are not in the file yet; the first of them came at `unwrittenSinceMs`.
  bool unwritten = false;
  uint32_t unwrittenSinceMs = 0;
  // The file as this run last wrote it (its time and size): while it is so, no other run has
  // added to it, and it need not be read again.
  std::optional<int64_t> writtenNs;
  uint64_t writtenBytes = 0;
};

// Tells one scenario's bytes from another's (FNV-1a over the bytes and their count).
uint64_t ScenarioKey(std::span<const uint8_t> bytes);

// The memory's file: a header line, the scenario's key, then one position a line.
std::string FormatReadText(uint64_t key, const std::set<int64_t>& positions);
// The positions of a file written for the scenario `key`; nothing when it is another
// scenario's or damaged. Positions outside 0 … scenarioBytes are dropped.
std::optional<std::set<int64_t>> ParseReadText(std::string_view text, uint64_t key,
                                               int64_t scenarioBytes);

}  // namespace twd3
