/*
 * Finds variables by a linear scan in order of definition and does the scenario's 32-bit
 * arithmetic. Sums, differences and products go through uint32_t, because signed overflow is
 * undefined in C++ while unsigned arithmetic wraps.
 */
#include "script/variables.h"

#include <climits>

namespace twd3 {

int Variables::Find(std::string_view name) const {
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& candidate = names[i];
    if (candidate.size() != name.size()) continue;
    // Names are short: a plain loop beats a call to memcmp.
    size_t k = 0;
    while (k < name.size() && candidate[k] == name[k]) ++k;
    if (k == name.size()) return static_cast<int>(i);
  }
  return -1;
}

int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t SafeDiv(int32_t a, int32_t b) {
  if (b == 0) return a;
  // The true quotient, 2147483648, does not fit in an int32_t, so this pair must not reach the
  // division.
  if (a == INT_MIN && b == -1) return INT_MIN;
  return a / b;
}
int32_t SafeMod(int32_t a, int32_t b) {
  if (b == 0) return a;
  // Any remainder by -1 is 0; answering here also keeps INT_MIN % -1, which overflows, from being
  // evaluated.
  if (b == -1) return 0;
  return a % b;
}

}  // namespace twd3
