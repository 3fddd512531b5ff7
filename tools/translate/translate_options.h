#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace twd3 {

// twd3-translate's command line.
struct TranslateOptions {
  std::string game;
  std::string output = "-";  // "-": standard output
  bool help = false;
  bool version = false;
};

std::string TranslateUsage();
std::string TranslateHelp();
std::optional<TranslateOptions> ParseTranslateOptions(std::span<const std::string_view> args,
                                                      std::string* why = nullptr);

}  // namespace twd3
