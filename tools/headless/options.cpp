#include "headless/options.h"

#include "formats/decimal.h"

namespace twd3 {

std::string HeadlessUsage() {
  return "usage: twd3-headless [--events FILE] [--mci-log FILE] [--limit MS] [--seed N] "
         "[--coverage FILE] [--shots DIR] [--single-instance] [--warp PLACE] "
         "[--translation FILE] " +
         SettingOptionsUsage(Program::kRunner) + " [GAME_DIR]\n";
}

std::string HeadlessHelp() {
  std::vector<OptionHelp> options = {
      {"--events FILE",
       "the input events, one a line (- reads standard input); without it the game starts, "
       "then the program ends"},
      {"--mci-log FILE", "write every media command string and wave sound call to FILE"},
      {"--limit MS", "stop with status 3 once virtual time passes MS (default 600000)"},
      {"--seed N", "seed the random generator with N at every reset (default 0)"},
      {"--coverage FILE",
       "at the end, write the labels reached and the choices offered and taken to FILE, for "
       "twd3-check --coverage"},
      {"--shots DIR",
       "write the screenshot event's files into DIR (made when missing) rather than into the "
       "game folder"},
      {"--single-instance", "take the system-wide single-instance lock, as twd3 does"},
      {"--warp PLACE",
       "play the start up to its first wait, then go on at PLACE, *LABEL or FILE:LINE "
       "(3.txt:40)"},
      {"--translation FILE",
       "show the translation in FILE (a PO file) in place of the game's own text (docs/translating.md)"},
  };
  for (OptionHelp& o : SettingOptionsHelp(Program::kRunner)) options.push_back(std::move(o));
  options.push_back({"--help", "show this help and exit"});
  options.push_back({"--version", "show the version and exit"});
  return HeadlessUsage() +
         "\n"
         "Plays the game in GAME_DIR (default: the current directory) with no window, no sound\n"
         "device and a virtual clock, driven by a script of input events. Message boxes, questions\n"
         "and state lines are printed on standard output; script errors and warnings go to\n"
         "standard error as FILE:LINE:COL: error: MESSAGE.\n"
         "\n" +
         FormatOptionHelp(options, 21) +
         "\n"
         "The player's settings are given as options; the runner never reads or writes\n"
         "settings.ini.\n"
         "\n"
         "Events: advance MS, tick [N], until STATE [MS], read-to choice|wait|end [MS] (plays\n"
         "on, clicking through click and page waits, to the next choice, the next wait without a\n"
         "click, or the game's end), move X Y, click X Y, rdown, rup, wheel up|down, key NAME\n"
         "(the keys are listed below), choose N (clicks option N of the shown choices, from 1),\n"
         "rollback, spoken (--speak's reading heard to its end), pad\n"
         "a|b|x|y|start|back|lb|rb|up|down|left|right [down|up], shift down|up, ctrl down|up,\n"
         "menu ID, focus-out, close, answer yes|no, state [vars|flags] (the\n"
         "state line, or the variables, or the flags that are not 0), expect $VAR N, expect\n"
         "flag N V (the variable or global flag N has the value, else exit status 4),\n"
         "screenshot FILE, media-end NAME; a line that is blank or begins with ; or # is passed\n"
         "over (see docs/headless-runner.md). An event that fails says so on standard error as\n"
         "EVENTS:LINE: error: MESSAGE. A screenshot's FILE is relative to the game folder, or to\n"
         "DIR with --shots, and may not leave it nor pass through a link; the picture is written\n"
         "to a temporary file, then renamed.\n"
         "\n"
         "Exit status: 0 the events ran out or the window closed; 1 a script error closed the\n"
         "window, or the program refused to start; 2 bad usage, an unreadable event line or a\n"
         "choose with no such choice shown; 3 an until or read-to was not met or the time limit\n"
         "passed; 4 an expect was not met.\n";
}

namespace {

// `at` is left at the argument that could not be read.
std::optional<HeadlessOptions> Parse(std::span<const std::string_view> args, size_t& at) {
  HeadlessOptions options;
  SettingOptions settings;
  for (size_t i = 0; i < args.size(); ++i) {
    at = i;
    const std::string_view arg = args[i];
    const OptionRead setting = ReadSettingOption(Program::kRunner, args, i, settings);
    if (setting == OptionRead::kBad) return std::nullopt;
    if (setting == OptionRead::kRead) continue;
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--events" || arg == "--mci-log" || arg == "--coverage" || arg == "--shots" ||
        arg == "--warp" || arg == "--translation") {
      auto v = value();
      if (!v || ((arg == "--shots" || arg == "--warp" || arg == "--translation") && v->empty())) {
        return std::nullopt;
      }
      (arg == "--events"    ? options.eventsPath
       : arg == "--mci-log" ? options.mediaLogPath
       : arg == "--shots"   ? options.shotsDir
       : arg == "--warp"    ? options.warp
       : arg == "--translation" ? options.translation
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
    } else if (arg.starts_with("--") || options.gameDir) {
      return std::nullopt;
    } else {
      options.gameDir = std::string(arg);
    }
  }
  options.settings = settings.settings;
  return options;
}

}  // namespace

std::optional<HeadlessOptions> ParseHeadlessOptions(std::span<const std::string_view> args,
                                                    std::string* why) {
  size_t at = 0;
  std::optional<HeadlessOptions> options = Parse(args, at);
  if (!options && why != nullptr) {
    constexpr std::string_view kValued[] = {"--events", "--mci-log", "--coverage", "--shots",
                                            "--warp",   "--limit",   "--seed", "--translation"};
    *why = BadUsage(Program::kRunner, args, at, kValued);
  }
  return options;
}

}  // namespace twd3
