#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace twd3 {

// The scenario's named 32-bit variables, in order of definition.
struct Variables {
  static constexpr int kMaxCount = 1000;
  static constexpr size_t kMaxNameBytes = 255;

  std::vector<std::string> names;
  std::vector<int32_t> values;

  int Count() const { return static_cast<int>(names.size()); }
  void Clear() {
    names.clear();
    values.clear();
  }
  // Index of the first variable with this name (without "$"), or -1.
  int Find(std::string_view name) const;
};

// 32-bit arithmetic as scenarios see it: wrapping, truncating division. Division by zero
// leaves the value unchanged; INT_MIN / -1 wraps to INT_MIN (and its remainder is 0).
int32_t WrapAdd(int32_t a, int32_t b);
int32_t WrapSub(int32_t a, int32_t b);
int32_t WrapMul(int32_t a, int32_t b);
int32_t SafeDiv(int32_t a, int32_t b);
int32_t SafeMod(int32_t a, int32_t b);

}  // namespace twd3
