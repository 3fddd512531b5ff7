#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace twd3 {

// The hundred flags kept in global.sav.
struct GlobalFlags {
  static constexpr int kCount = 100;
  // A hundred numbers of at most eleven characters and a blank take 1,200 bytes; the rest is
  // room for a file edited by hand. A larger file is not read.
  static constexpr uint64_t kMaxFileBytes = 64 << 10;
  std::array<int32_t, kCount> flags{};
};

// global.sav: the hundred flags as "%d " each, nothing else.
std::string FormatGlobalFlags(const GlobalFlags& flags);
// Reads as many numbers as the text holds (up to 100); the rest stay 0.
GlobalFlags ParseGlobalFlags(std::string_view text);

}  // namespace twd3
