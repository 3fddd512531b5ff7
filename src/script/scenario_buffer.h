#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/source_map.h"

namespace twd3 {

// Where each label line leads, worked out once per load by the same scan a jump would make from
// the start of the scenario, so a jump costs a hash lookup however long the scenario is.
struct LabelIndex {
  struct Target {
    int32_t readPos;  // after the label line's name
    int32_t linePos;  // the label line's "*"
    int32_t order;    // how many label tokens the scan met before it
  };
  // Label name (without "*") → its first label line.
  std::unordered_map<std::string, Target> targets;
  // Scan order of the first label token longer than a token may be, or -1.
  int32_t firstOverlongOrder = -1;
};

// All scenario files, unscrambled and case-folded, each followed by LF, the whole ended by NUL.
struct ScenarioBuffer {
  std::vector<uint8_t> bytes;
  // The same text with the letters' case the author wrote, byte for byte at the same positions,
  // for the text shown in Latin text mode; empty when the scenario was loaded folded only.
  std::vector<uint8_t> written;
  LabelIndex labels;
  SourceMap sources;

  bool Loaded() const { return !bytes.empty(); }
  // The byte at `pos`; any position outside the text reads as the terminating NUL.
  uint8_t At(int64_t pos) const {
    return pos >= 0 && static_cast<uint64_t>(pos) < bytes.size() ? bytes[pos] : 0;
  }
  // The byte at `pos` as written, where the case was kept; otherwise the folded one.
  uint8_t WrittenAt(int64_t pos) const {
    return !written.empty() && pos >= 0 && static_cast<uint64_t>(pos) < written.size()
               ? written[pos]
               : At(pos);
  }
};

}  // namespace twd3
