#include "check/check_options.h"

namespace twd3 {

std::optional<CheckOptions> ParseCheckOptions(std::span<const std::string_view> args) {
  CheckOptions options;
  for (const std::string_view arg : args) {
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--coverage") {
      options.coverage = true;
    } else if (arg == "--lsp") {
      options.lsp = true;
    } else if (arg.starts_with("--")) {
      return std::nullopt;
    } else {
      options.paths.emplace_back(arg);
    }
  }
  if (options.help || options.version) return options;
  // The server finds its games in the documents the editor opens; those named are checked at once.
  if (options.lsp) {
    if (options.coverage || options.json) return std::nullopt;
    return options;
  }
  if (options.paths.empty() || (!options.coverage && options.paths.size() != 1)) {
    return std::nullopt;
  }
  return options;
}

}  // namespace twd3
