#include "headless/options.h"

#include "formats/decimal.h"

namespace twd3 {

std::optional<HeadlessOptions> ParseHeadlessOptions(std::span<const std::string_view> args) {
  HeadlessOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--events" || arg == "--mci-log" || arg == "--coverage" || arg == "--shots" ||
        arg == "--warp") {
      auto v = value();
      if (!v || ((arg == "--shots" || arg == "--warp") && v->empty())) return std::nullopt;
      (arg == "--events"    ? options.eventsPath
       : arg == "--mci-log" ? options.mediaLogPath
       : arg == "--shots"   ? options.shotsDir
       : arg == "--warp"    ? options.warp
                            : options.coveragePath) = *v;
    } else if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--limit") {
      auto v = value();
      auto ms = v ? ParseDecimal<int64_t>(*v) : std::nullopt;
      if (!ms || *ms < 0) return std::nullopt;
      options.limitMs = static_cast<uint64_t>(*ms);
    } else if (arg == "--seed") {
      auto v = value();
      auto seed = v ? ParseDecimal<int64_t>(*v) : std::nullopt;
      if (!seed || *seed < 0 || *seed > UINT32_MAX) return std::nullopt;
      options.seed = static_cast<uint32_t>(*seed);
    } else if (arg == "--single-instance") {
      options.singleInstance = true;
    } else if (arg == "--smooth-text") {
      options.settings.smoothText = true;
    } else if (arg == "--auto") {
      options.settings.autoMode = true;
    } else if (arg == "--text-out") {
      auto v = value();
      if (!v || v->empty()) return std::nullopt;
      options.settings.textOutPath = *v;
    } else if (arg == "--text-socket") {
      auto v = value();
      auto port = v ? ParseDecimal<int64_t>(*v) : std::nullopt;
      if (!port || *port < 1 || *port > 65535) return std::nullopt;
      options.settings.textSocketPort = static_cast<int>(*port);
    } else if (arg == "--copy-text") {
      options.settings.copyText = true;
    } else if (arg == "--speak") {
      options.settings.speak = true;
    } else if (arg == "--auto-speed") {
      auto v = value();
      auto speed = v ? ParseDecimal<int64_t>(*v) : std::nullopt;
      if (!speed || *speed < PlayerSettings::kMinAutoSpeed ||
          *speed > PlayerSettings::kMaxAutoSpeed) {
        return std::nullopt;
      }
      options.settings.autoSpeed = static_cast<int>(*speed);
    } else if (arg == "--text-speed") {
      auto v = value();
      auto speed = v ? ParseDecimal<int64_t>(*v) : std::nullopt;
      if (!speed || *speed < PlayerSettings::kMinTextSpeed ||
          *speed > PlayerSettings::kMaxTextSpeed) {
        return std::nullopt;
      }
      options.settings.textSpeed = static_cast<int>(*speed);
    } else if (arg == "--skip-read-only") {
      options.settings.skipReadOnly = true;
    } else if (arg == "--rich-slots") {
      options.settings.richSlots = true;
    } else if (arg.starts_with("--") || options.gameDir) {
      return std::nullopt;
    } else {
      options.gameDir = std::string(arg);
    }
  }
  return options;
}

}  // namespace twd3
