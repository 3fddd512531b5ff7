// The PO reader on any bytes: a file it refuses names why, one it reads is matched to a game and
// its texts split as the game splits them, never past what it holds.

#include "formats/po_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "script/text_units.h"
#include "script/translation_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twd3::PoResult read = twd3::ReadPoBytes(std::span(data, size), "fuzz.po");
  if (const twd3::PoError* error = std::get_if<twd3::PoError>(&read)) {
    if (error->message.empty()) std::abort();
    return 0;
  }
  const twd3::PoCatalog& catalog = std::get<twd3::PoCatalog>(read);
  for (const twd3::PoEntry& entry : catalog.entries) {
    const twd3::SplitTranslation split = twd3::SplitTranslatedText(entry.str);
    if (split.runs.size() != split.markup.size() + 1) std::abort();
  }
  // A small game of its own: every entry looked up, none may be taken for another's text.
  twd3::ScenarioBuffer game;
  const char text[] =
      "*START\nCAPTION \"c\"\n\x82\xa0[1]\x82\xa2@\nSELECT 2,\"a\",*START,\"b\",*START\n";
  game.bytes.assign(text, text + sizeof text - 1);
  game.bytes.push_back('\n');
  game.bytes.push_back(0);
  game.sources.files.push_back(twd3::SourceFile{"0.txt", 0, static_cast<int32_t>(sizeof text - 1)});
  game.sources.AddLines(game.bytes);
  const twd3::TranslationPlan plan = twd3::PlanTranslation(game, catalog);
  if (plan.translations.size() != plan.units.size()) std::abort();
  return 0;
}

// libgettextpo keeps a few bytes of a file it refuses; they are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgettextpo\n";
}
