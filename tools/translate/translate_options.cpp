#include "translate/translate_options.h"

#include <vector>

#include "setting_options.h"

namespace twd3 {

std::string TranslateUsage() {
  return "usage: twd3-translate extract GAME [-o FILE.pot]\n";
}

std::string TranslateHelp() {
  const std::vector<OptionHelp> options = {
      {"-o FILE.pot", "write the template to FILE.pot (default: standard output)"},
      {"--help", "show this help and exit"},
      {"--version", "show the version and exit"},
  };
  return TranslateUsage() +
         "\n"
         "Writes the text of the game in GAME (a folder or a disc image) as a gettext\n"
         "template: one entry for each text up to its wait, each option of SELECT, each\n"
         "CAPTION and each WRITE string, with its file and line, a context that lines added\n"
         "elsewhere leave alone (the file, the label above and, for a text said again under the\n"
         "same label, its count) and the text as written, markup and all. Translate it with any\n"
         "PO editor (msginit, Poedit, Weblate), bring it up to date after the game changes with\n"
         "msgmerge, check it with twd3-check --translation FILE.po GAME and play it with\n"
         "--translation FILE.po (docs/translating.md).\n"
         "\n" +
         FormatOptionHelp(options, 15) +
         "\n"
         "Exit status: 0 written; 1 no scenario, or the file could not be written; 2 bad usage.\n";
}

std::optional<TranslateOptions> ParseTranslateOptions(std::span<const std::string_view> args,
                                                      std::string* why) {
  TranslateOptions options;
  auto fail = [why](std::string text) -> std::optional<TranslateOptions> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  bool command = false;
  bool game = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "-o") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return fail("-o needs a file name");
      options.output = std::string(args[++i]);
    } else if (arg.starts_with("-") && arg != "-") {
      return fail("unknown option " + std::string(arg));
    } else if (!command) {
      if (arg != "extract") return fail("unknown command " + std::string(arg));
      command = true;
    } else if (!game) {
      options.game = std::string(arg);
      game = true;
    } else {
      return fail("one game only");
    }
  }
  if (options.help || options.version) return options;
  if (!command) return fail("no command");
  if (!game) return fail("no game");
  return options;
}

}  // namespace twd3
