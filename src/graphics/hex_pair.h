#pragma once

namespace twd3 {

// Two characters to a byte value: a digit counts its value, any other character its lower-case
// code minus 87 (so a-f and A-F give 10-15). Nothing is validated.
inline int HexPairValue(char high, char low) {
  auto value = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= '0' && u <= '9') return u - '0';
    const int lower = (u >= 'A' && u <= 'Z') ? u + 32 : u;
    return lower - 87;
  };
  return value(high) * 16 + value(low);
}

}  // namespace twd3
