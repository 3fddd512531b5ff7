#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace twd3 {

// What a play-through reached, by buffer position: the label lines it passed or jumped to, the
// SELECT statements it showed and the options it took. Kept across engine resets, which load the
// same files again.
struct RouteCoverage {
  std::map<int32_t, int32_t> labelsReached;         // label line's "*" -> times reached
  std::map<int32_t, int32_t> selectsOffered;        // SELECT's keyword position -> times shown
  std::map<std::pair<int32_t, int32_t>, int32_t> optionsTaken;  // (SELECT, option) -> times
};

}  // namespace twd3
