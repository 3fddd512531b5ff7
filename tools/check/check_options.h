#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twd3 {

// twd3-check's command line.
struct CheckOptions {
  bool help = false;
  bool version = false;
  bool json = false;
  bool coverage = false;
  bool lsp = false;
  bool listRules = false;
  bool warningsAsErrors = false;
  bool latinText = false;  // as the game plays with --latin-text
  std::vector<std::string> noWarn;  // rules whose warnings and notes are not reported
  std::string translation;          // a PO file to check against the game; empty: none
  // The game folder, or with --coverage the coverage files (and perhaps the game), or with --lsp
  // the games to check at the start.
  std::vector<std::string> paths;
};

inline constexpr const char* kCheckUsage =
    "usage: twd3-check [--json] [--no-warn=RULE] [--warnings-as-errors] [--latin-text]\n"
    "                  [--translation FILE] GAME_DIR\n"
    "       twd3-check [--json] [--no-warn=RULE] --coverage FILE... [GAME_DIR]\n"
    "       twd3-check --lsp [GAME_DIR...]\n"
    "       twd3-check --list-rules\n";

inline constexpr const char* kCheckHelp =
    "usage: twd3-check [--json] [--no-warn=RULE] [--warnings-as-errors] [--latin-text]\n"
    "                  [--translation FILE] GAME_DIR\n"
    "       twd3-check [--json] [--no-warn=RULE] --coverage FILE... [GAME_DIR]\n"
    "       twd3-check --lsp [GAME_DIR...]\n"
    "       twd3-check --list-rules\n"
    "\n"
    "Reads a game's scenario without playing it and reports, as FILE:LINE:COL: error|warning:\n"
    "MESSAGE [RULE], what would go wrong: unknown commands, text lines read as commands,\n"
    "jumps to labels that do not exist, labels defined twice or never jumped to, files the\n"
    "scenario names that are not in the game folder or its archive, flag numbers outside\n"
    "0-99, a scenario that can run off its end, half-width characters that put the cells\n"
    "after them out of step, UTF-8 files, pages that overflow on a straight path.\n"
    "\n"
    "  --json            write the diagnostics as a JSON array on standard output\n"
    "  --no-warn=RULE    report no warnings or notes of RULE (a comma list, or the option\n"
    "                    again); errors cannot be silenced. In the scenario, a comment line\n"
    "                    \"; twd3-check: ignore RULE[,RULE…]\" silences them on the next line\n"
    "                    of its file that is neither blank nor a comment\n"
    "  --warnings-as-errors\n"
    "                    exit with status 1 when any warning is reported\n"
    "  --latin-text      read the game as Latin text, as twd3's --latin-text plays it (the\n"
    "                    game's twd3.def may say so itself with the word latin-text): lines\n"
    "                    that begin with a letter are text unless their first word is a\n"
    "                    keyword, and the rows of Latin text are not counted\n"
    "  --list-rules      list the rules: name, severity and what each reports\n"
    "  --translation FILE\n"
    "                    also check the translation in FILE (a PO file) against the game:\n"
    "                    texts not translated, fuzzy or stale entries, markup that is not\n"
    "                    the original's, texts that no longer fit the page\n"
    "  --coverage FILE…  merge the coverage files of any number of routes (written by\n"
    "                    twd3-headless --coverage) and list the labels, SELECT statements\n"
    "                    and options that no route reached; with the game's folder (or disc\n"
    "                    image) among them, also the game's labels that no file names\n"
    "  --lsp             serve editors as a language server (JSON-RPC on standard input and\n"
    "                    output): these diagnostics as the author types, a label's\n"
    "                    definition and references, completion of commands, labels,\n"
    "                    variables and file names, the commands' syntax on hover; the\n"
    "                    games named are checked when the editor starts\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 no errors (or, with --coverage, everything reached); 1 errors (or\n"
    "something no route reached, or with --warnings-as-errors a warning); 2 bad usage or a\n"
    "file that cannot be read.\n";

// The options after the program's name; nothing when they cannot be read (bad usage).
std::optional<CheckOptions> ParseCheckOptions(std::span<const std::string_view> args);

}  // namespace twd3
