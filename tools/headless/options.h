#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/player_settings.h"

namespace twd3 {

// twd3-headless's command line.
struct HeadlessOptions {
  std::string eventsPath;    // "-" reads standard input; empty: no events
  std::string mediaLogPath;  // empty: no log
  uint64_t limitMs = 600000;
  uint32_t seed = 0;
  bool singleInstance = false;
  // The player's settings, as the window keeps them (--smooth-text, --auto, --auto-speed N).
  PlayerSettings settings;
  std::string coveragePath;  // empty: no coverage file
  std::string shotsDir;      // empty: screenshots go into the game folder
  std::string warp;          // "*LABEL" or "FILE:LINE"; empty: *START
  bool help = false;
  bool version = false;
  std::optional<std::string> gameDir;
};

inline constexpr const char* kHeadlessUsage =
    "usage: twd3-headless [--events FILE] [--mci-log FILE] [--limit MS] [--seed N] "
    "[--coverage FILE] [--shots DIR] [--single-instance] [--smooth-text] [--auto] "
    "[--auto-speed N] [--text-speed N] [--skip-read-only] [--rich-slots] [--warp PLACE]"
    " [--text-out FILE] [--text-socket PORT] [--copy-text] [--speak] [GAME_DIR]\n";

inline constexpr const char* kHeadlessHelp =
    "usage: twd3-headless [--events FILE] [--mci-log FILE] [--limit MS] [--seed N] "
    "[--coverage FILE] [--shots DIR] [--single-instance] [--smooth-text] [--auto] "
    "[--auto-speed N] [--text-speed N] [--skip-read-only] [--rich-slots] [--warp PLACE]"
    " [--text-out FILE] [--text-socket PORT] [--copy-text] [--speak] [GAME_DIR]\n"
    "\n"
    "Plays the game in GAME_DIR (default: the current directory) with no window, no sound\n"
    "device and a virtual clock, driven by a script of input events. Message boxes, questions\n"
    "and state lines are printed on standard output; script errors and warnings go to\n"
    "standard error as FILE:LINE:COL: error: MESSAGE.\n"
    "\n"
    "  --events FILE      the input events, one a line (- reads standard input); without it\n"
    "                     the game starts, then the program ends\n"
    "  --mci-log FILE     write every media command string and wave sound call to FILE\n"
    "  --limit MS         stop with status 3 once virtual time passes MS (default 600000)\n"
    "  --seed N           seed the random generator with N at every reset (default 0)\n"
    "  --coverage FILE    at the end, write the labels reached and the choices offered and\n"
    "                     taken to FILE, for twd3-check --coverage\n"
    "  --shots DIR        write the screenshot event's files into DIR (made when missing)\n"
    "                     rather than into the game folder\n"
    "  --single-instance  take the system-wide single-instance lock, as twd3 does\n"
    "  --smooth-text      draw the text with smoothed (anti-aliased) edges\n"
    "  --auto             start in auto mode: click waits end by themselves\n"
    "  --warp PLACE       start at PLACE, *LABEL or FILE:LINE (3.txt:40), instead of *START\n"
    "  --auto-speed N     auto mode's speed, 1 (slowest) to 9 (fastest; default 5)\n"
    "  --text-out FILE    write the text the player reads, the choices, boxes and captions to\n"
    "                     FILE as JSON Lines: the route's transcript (docs/text-out.md)\n"
    "  --text-socket PORT send each text to WebSocket clients on 127.0.0.1:PORT\n"
    "  --copy-text        accepted for the window's sake; the runner has no clipboard\n"
    "  --speak            print what the window would read aloud, as [speak] lines; each is\n"
    "                     read until the event spoken (docs/text-out.md)\n"
    "  --text-speed N     the text's speed, 1 (slow) to 9 (near instant); 5, the default,\n"
    "                     draws it as the game was written\n"
    "  --skip-read-only   Ctrl and skipping stop at text not read before (kept in the game\n"
    "                     folder's read.twd3)\n"
    "  --rich-slots       slots keep the time they were saved (the virtual clock's) and a\n"
    "                     small picture (N.sav.card), and the slot menu shows them\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Events: advance MS, tick [N], until STATE [MS], move X Y, click X Y, rdown, rup,\n"
    "wheel up|down, key NAME (the keys are listed below), choose N (clicks option N of the\n"
    "shown choices, from 1), rollback, spoken, pad a|b|x|y|start|back|lb|rb|up|down|left|right\n"
    "[down|up], shift down|up, ctrl down|up, menu ID, focus-out, close,\n"
    "answer yes|no, state, screenshot FILE, media-end NAME; a line that is blank or begins\n"
    "with ; or # is passed over (see docs/headless-runner.md). A screenshot's\n"
    "FILE is relative to the game folder, or to DIR with --shots, and may not leave it nor\n"
    "pass through a link; the picture is written to a temporary file, then renamed.\n"
    "\n"
    "Exit status: 0 the events ran out or the window closed; 1 a script error closed the\n"
    "window, or the program refused to start; 2 bad usage, an unreadable event line or a\n"
    "choose with no such choice shown; 3 an until was not met or the time limit passed.\n";

// The options after the program's name; nothing when they cannot be read (bad usage).
std::optional<HeadlessOptions> ParseHeadlessOptions(std::span<const std::string_view> args);

}  // namespace twd3
