#include "window_options.h"

namespace twd3 {

std::string WindowUsage() {
  return "usage: twd3 [--warp PLACE] [--watch] [--translation FILE] " + SettingOptionsUsage(Program::kWindow) +
         " [GAME_DIR]\n";
}

std::string WindowHelp() {
  std::vector<OptionHelp> options = {
      {"--warp PLACE",
       "play the start up to its first wait, then go on at PLACE, *LABEL or FILE:LINE "
       "(3.txt:40)"},
      {"--watch",
       "load the scenario again whenever its files change and play the page again from its "
       "save point, with the variables recorded there; a script error shows its place and "
       "waits for the next change instead of closing the window"},
      {"--translation FILE",
       "show the translation in FILE (a PO file) in place of the game's own text "
       "(docs/translating.md)"},
  };
  for (OptionHelp& o : SettingOptionsHelp(Program::kWindow)) options.push_back(std::move(o));
  options.push_back({"--help", "show this help and exit"});
  options.push_back({"--version", "show the version and exit"});
  return WindowUsage() +
         "\n"
         "Plays the game in GAME_DIR (a folder or a disc image; default: the current directory) in\n"
         "a window. Without a game there, or when the game cannot be opened, the window lists the\n"
         "games played before and opens a folder or a disc image, chosen or dropped onto it; a\n"
         "game dropped onto a playing window opens once the game has closed for it. Message\n"
         "boxes, warnings and script errors (as FILE:LINE:COL: error: MESSAGE) are also written\n"
         "to standard error.\n"
         "\n" +
         FormatOptionHelp(options, 23) +
         "\n"
         "The options of the player's settings choose for this run only; the menu's 設定 changes\n"
         "them for good.\n"
         "\n"
         "Keys: Alt+Enter or F11 full screen, F10 the menu, F12 a screenshot, Page Up or the wheel\n"
         "the backlog, Ctrl held fast-forward, F5 quick save, F9 quick load, R or the wheel up past\n"
         "the backlog's first page goes back to the page before, the arrows and Enter choose among\n"
         "the choices and the slots, V reading aloud on or off, Shift+V the page read again.\n"
         "Gamepad: A click, B right button, Start the menu, Back the backlog, LB back a page,\n"
         "RB held fast-forward, the d-pad the choices, the slots and the menu.\n" +
         Wrapped("Settings (the menu's 設定, or by hand while twd3 is not running) are kept in "
                 "$XDG_CONFIG_HOME/twd3/settings.ini, each with a comment that says what it "
                 "does: " +
                 SettingsFileKeys() + ".");
}

namespace {

// `at` is left at the argument that could not be read.
std::optional<WindowOptions> Parse(std::span<const std::string_view> args, size_t& at) {
  WindowOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    at = i;
    const std::string_view arg = args[i];
    const OptionRead setting = ReadSettingOption(Program::kWindow, args, i, options.settings);
    if (setting == OptionRead::kBad) return std::nullopt;
    if (setting == OptionRead::kRead) continue;
    if (arg == "--warp" && i + 1 < args.size() && !args[i + 1].empty()) {
      options.warp = std::string(args[++i]);
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "--translation" && i + 1 < args.size() && !args[i + 1].empty()) {
      options.translation = std::string(args[++i]);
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
  if (!options && why != nullptr) {
    constexpr std::string_view kValued[] = {"--warp"};
    *why = BadUsage(Program::kWindow, args, at, kValued);
  }
  return options;
}

}  // namespace twd3
