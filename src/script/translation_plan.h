#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/po_file.h"
#include "script/scenario_buffer.h"
#include "script/text_units.h"

namespace twd3 {

// How a unit of the scenario stands in a translation.
enum class UnitStatus {
  kTranslated,
  kMissing,        // no entry, or an empty msgstr
  kFuzzy,          // the translator marked it as needing a look
  kMarkupDiffers,  // its markup is not the original's: playing it would change the game
};

struct UnitTranslation {
  UnitStatus status = UnitStatus::kMissing;
  std::string text;               // the msgstr, UTF-8
  std::vector<std::string> runs;  // text units: the text between the markup, UTF-8
};

// A translation matched to the loaded scenario: each unit's entry, where the interpreter meets
// the runs it replaces, and the entries that match no unit any more.
struct TranslationPlan {
  std::vector<TextUnit> units;
  std::vector<UnitTranslation> translations;  // one per unit
  // A run's first byte (or the markup after an empty run) -> (unit, run).
  std::unordered_map<int32_t, std::pair<int32_t, int32_t>> runs;
  // A translated text unit's first byte -> the byte after it.
  std::map<int32_t, int32_t> translatedTexts;
  // A string's opening quote -> unit.
  std::unordered_map<int32_t, int32_t> strings;
  // A text unit's first byte -> unit, for those whose markup differs (shown in the original).
  std::unordered_map<int32_t, int32_t> differing;
  // Entries of the catalog no unit has: the original changed, or the line went.
  std::vector<int32_t> stale;  // indexes into the catalog's entries
};

TranslationPlan PlanTranslation(const ScenarioBuffer& buffer, const PoCatalog& catalog);

// Why a translated text unit's markup is not the original's, or empty when it is the same.
std::string MarkupDifference(const TextUnit& unit, const SplitTranslation& translated);

// The key a unit is found by: its context and its folded text.
std::string UnitKey(const std::string& context, const std::string& foldedSjis);

// Whether a translation's language is written in a script other than Japanese, Chinese or
// Korean: such text is drawn in the Latin text mode.
bool IsLatinLanguage(const std::string& language);

}  // namespace twd3
