// twd3-translate extract GAME [-o FILE.pot]: the game's text as a gettext template.
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_folder.h"
#include "platform/game_source.h"
#include "script/diagnostic.h"
#include "script/scenario_loader.h"
#include "translate/extract.h"
#include "translate/translate_options.h"
#include "version.h"

int main(int argc, char** argv) try {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string why;
  const std::optional<twd3::TranslateOptions> options = twd3::ParseTranslateOptions(args, &why);
  if (!options) {
    std::fprintf(stderr, "twd3-translate: %s\n%s", why.c_str(), twd3::TranslateUsage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(twd3::TranslateHelp().c_str(), stdout);
    return 0;
  }
  if (options->version) return twd3::PrintVersion("twd3-translate");
  std::string sourceError;
  const std::optional<twd3::GameSource> source = twd3::OpenGameSource(options->game, sourceError);
  if (!source) {
    std::fprintf(stderr, "twd3-translate: %s\n", sourceError.c_str());
    return 1;
  }
  const twd3::GameFolder folder(source->root, source->disc);
  twd3::ScenarioBuffer buffer;
  if (!twd3::LoadScenario(folder, buffer).Loaded()) {
    std::fprintf(stderr, "twd3-translate: no scenario in %s\n", options->game.c_str());
    return 1;
  }
  twd3::SourceTexts texts(folder);
  const std::string name = source->root.filename().empty()
                               ? source->root.parent_path().filename().string()
                               : source->root.filename().string();
  const twd3::PoCatalog catalog = twd3::ExtractTemplate(buffer, &texts, name);
  if (std::optional<std::string> error = twd3::WritePoFile(catalog, options->output)) {
    std::fprintf(stderr, "twd3-translate: %s\n", error->c_str());
    return 1;
  }
  if (options->output != "-") {
    std::fprintf(stderr, "twd3-translate: %zu entries written to %s\n", catalog.entries.size(),
                 options->output.c_str());
  }
  return 0;
} catch (const std::bad_alloc&) {
  std::fputs("twd3-translate: out of memory\n", stderr);
  return 1;
}

// libgettextpo keeps a few bytes of a catalog it wrote; they are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgettextpo\n";
}
