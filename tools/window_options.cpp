#include "window_options.h"

#include <algorithm>
#include <iterator>

#include "formats/decimal.h"

namespace twd3 {

namespace {

// `at` is left at the argument that could not be read.
std::optional<WindowOptions> Parse(std::span<const std::string_view> args, size_t& at) {
  WindowOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    at = i;
    const std::string_view arg = args[i];
    if (arg == "--scale" && i + 1 < args.size()) {
      const std::string_view text = args[++i];
      options.scaleGiven = true;
      if (text == "fit") {
        options.scale = 0;
        continue;
      }
      const std::optional<int> scale = ParseDecimal<int>(text);
      if (!scale || *scale < 1 || *scale > 8) return std::nullopt;
      options.scale = *scale;
    } else if (arg == "--text-out" && i + 1 < args.size()) {
      if (args[i + 1].empty()) return std::nullopt;
      options.textOut = std::string(args[++i]);
    } else if (arg == "--text-socket" && i + 1 < args.size()) {
      const std::optional<int> port = ParseDecimal<int>(args[++i]);
      if (!port || *port < 1 || *port > 65535) return std::nullopt;
      options.textSocket = *port;
    } else if (arg == "--copy-text") {
      options.copyText = true;
    } else if (arg == "--speak") {
      options.speak = true;
    } else if (arg == "--warp" && i + 1 < args.size() && !args[i + 1].empty()) {
      options.warp = std::string(args[++i]);
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "--smooth-text") {
      options.smoothText = true;
    } else if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return std::nullopt;
    } else if (!options.gameDir) {
      options.gameDir = std::string(arg);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

std::optional<WindowOptions> ParseWindowOptions(std::span<const std::string_view> args,
                                                std::string* why) {
  size_t at = 0;
  std::optional<WindowOptions> options = Parse(args, at);
  if (!options && why != nullptr && at < args.size()) {
    const std::string arg(args[at]);
    constexpr std::string_view kValued[] = {"--scale", "--text-out", "--text-socket", "--warp"};
    if (std::find(std::begin(kValued), std::end(kValued), arg) != std::end(kValued)) {
      *why = at + 1 < args.size() ? "bad value for " + arg + ": " + std::string(args[at + 1])
                                  : arg + " needs a value";
    } else {
      *why = (arg.starts_with("-") ? "unknown option: " : "one game folder only: ") + arg;
    }
  }
  return options;
}

}  // namespace twd3
