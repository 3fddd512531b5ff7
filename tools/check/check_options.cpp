#include "check/check_options.h"

namespace twd3 {

std::optional<CheckOptions> ParseCheckOptions(std::span<const std::string_view> args) {
  CheckOptions options;
  // RULE,RULE… of --no-warn.
  auto noWarn = [&](std::string_view names) {
    for (;;) {
      const size_t comma = names.find(',');
      if (!names.substr(0, comma).empty()) options.noWarn.emplace_back(names.substr(0, comma));
      if (comma == std::string_view::npos) break;
      names.remove_prefix(comma + 1);
    }
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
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
    } else if (arg == "--list-rules") {
      options.listRules = true;
    } else if (arg == "--warnings-as-errors") {
      options.warningsAsErrors = true;
    } else if (arg == "--translation") {
      if (++i == args.size() || args[i].empty()) return std::nullopt;
      options.translation = std::string(args[i]);
    } else if (arg == "--latin-text") {
      options.latinText = true;
    } else if (arg == "--no-warn") {
      if (++i == args.size()) return std::nullopt;
      noWarn(args[i]);
    } else if (arg.starts_with("--no-warn=")) {
      noWarn(arg.substr(10));
    } else if (arg.starts_with("--")) {
      return std::nullopt;
    } else {
      options.paths.emplace_back(arg);
    }
  }
  if (options.help || options.version || options.listRules) return options;
  // The server finds its games in the documents the editor opens; those named are checked at once.
  if (options.lsp) {
    if (options.coverage || options.json || options.warningsAsErrors || !options.noWarn.empty() ||
        !options.translation.empty() || options.latinText) {
      return std::nullopt;
    }
    return options;
  }
  if (options.paths.empty() || (!options.coverage && options.paths.size() != 1)) {
    return std::nullopt;
  }
  return options;
}

}  // namespace twd3
