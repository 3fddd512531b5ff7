#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace twd3 {

// twd3's command line.
struct WindowOptions {
  int scale = 1;            // whole-number zoom of the window-mode picture, 1 to 8; 0: "fit"
  bool scaleGiven = false;  // otherwise the player's settings choose
  bool smoothText = false;
  // Text out for this run, over the settings (docs/text-out.md).
  std::optional<std::string> textOut;
  std::optional<int> textSocket;
  bool copyText = false;
  bool speak = false;
  std::string warp;  // "*LABEL" or "FILE:LINE"; empty: *START
  bool watch = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> gameDir;
};

inline constexpr const char* kWindowUsage =
    "usage: twd3 [--scale N|fit] [--smooth-text] [--warp PLACE] [--watch] [--text-out FILE]"
    " [--text-socket PORT] [--copy-text] [--speak] [GAME_DIR]\n";

inline constexpr const char* kWindowHelp =
    "usage: twd3 [--scale N|fit] [--smooth-text] [--warp PLACE] [--watch] [--text-out FILE]"
    " [--text-socket PORT] [--copy-text] [--speak] [GAME_DIR]\n"
    "\n"
    "Plays the game in GAME_DIR (default: the current directory) in a window. Message boxes,\n"
    "warnings and script errors (as FILE:LINE:COL: error: MESSAGE) are also written to\n"
    "standard error.\n"
    "\n"
    "  --scale N|fit  enlarge the window-mode picture N times (1 to 8), or as large as the\n"
    "                 screen allows (fit); never larger than the screen. Default: the scale\n"
    "                 kept in settings.ini, else 1\n"
    "  --smooth-text  draw the text with smoothed (anti-aliased) edges for this run\n"
    "  --warp PLACE   start at PLACE, *LABEL or FILE:LINE (3.txt:40), instead of *START\n"
    "  --watch        load the scenario again whenever its files change and go on from the\n"
    "                 page's save point, variables and flags kept; a script error shows its\n"
    "                 place and waits for the next change instead of closing the window\n"
    "  --text-out FILE      write the text, choices, boxes and captions to FILE as JSON\n"
    "                       Lines (docs/text-out.md)\n"
    "  --text-socket PORT   send each text to WebSocket clients on 127.0.0.1:PORT\n"
    "  --copy-text          put each text on the clipboard\n"
    "  --speak              read the text aloud through speech-dispatcher (V switches it,\n"
    "                       Shift+V reads the page again)\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Keys: Alt+Enter or F11 full screen, F10 the menu, F12 a screenshot, Page Up or the wheel\n"
    "the backlog, Ctrl held fast-forward, F5 quick save, F9 quick load, R or the wheel up past\n"
    "the backlog's first page goes back to the page before, the arrows and Enter choose among\n"
    "the choices and the slots, V reading aloud on or off, Shift+V the page read again.\n"
    "Gamepad: A click, B right button, Start the menu, Back the backlog, LB back a page,\n"
    "RB held fast-forward, the d-pad the choices, the slots and the menu.\n"
    "Settings (the menu's 設定, or by hand while twd3 is not running):\n"
    "$XDG_CONFIG_HOME/twd3/settings.ini: scale, full_screen, smooth_text, auto_speed, volume,\n"
    "text_speed (1 slow to 9 near instant, 5 as written), skip_read_only (Ctrl and skipping\n"
    "stop at text not read before), whole_scale (full screen by whole multiples only),\n"
    "sharp_pixels (no smoothing when enlarged by a fraction); [text]: out, socket, copy,\n"
    "speak, language, voice, rate, kana (kanji read as kana: auto for espeak-ng, yes, no).\n";

// The options after the program's name; nothing when they cannot be read (bad usage).
std::optional<WindowOptions> ParseWindowOptions(std::span<const std::string_view> args);

}  // namespace twd3
