#include "script/translation_plan.h"

#include "formats/bytes.h"
#include "formats/sjis.h"

namespace twd3 {
namespace {

bool Blank(const std::string& s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n') return false;
  }
  return true;
}

bool EndsWithWait(const TextUnit& unit) {
  return !unit.markup.empty() && (unit.markup.back() == "@" || unit.markup.back() == "\\");
}

}  // namespace

std::string UnitKey(const std::string& context, const std::string& foldedSjis) {
  return context + '\x04' + foldedSjis;
}

std::string MarkupDifference(const TextUnit& unit, const SplitTranslation& t) {
  const size_t n = std::min(unit.markup.size(), t.markup.size());
  for (size_t i = 0; i < n; ++i) {
    if (unit.markup[i] != t.markup[i]) {
      return "has " + t.markup[i] + " where the original has " + unit.markup[i];
    }
  }
  if (unit.markup.size() > n) return "lacks the original's " + unit.markup[n];
  if (t.markup.size() > n) return "has " + t.markup[n] + ", which the original has not";
  // Words after the unit's wait would be drawn after the player has gone on.
  if (EndsWithWait(unit) && !Blank(t.runs.back())) {
    return "has text after its last " + unit.markup.back();
  }
  return {};
}

TranslationPlan PlanTranslation(const ScenarioBuffer& buffer, const PoCatalog& catalog) {
  TranslationPlan plan;
  plan.units = FindTextUnits(buffer);
  std::unordered_map<std::string, int32_t> byKey;
  for (size_t i = 0; i < catalog.entries.size(); ++i) {
    const PoEntry& entry = catalog.entries[i];
    byKey.emplace(UnitKey(entry.context.value_or(""), FoldLikeLoader(Utf8ToSjis(entry.id))),
                  static_cast<int32_t>(i));
  }
  std::vector<bool> used(catalog.entries.size(), false);
  plan.translations.resize(plan.units.size());
  for (size_t u = 0; u < plan.units.size(); ++u) {
    const TextUnit& unit = plan.units[u];
    UnitTranslation& t = plan.translations[u];
    auto it = byKey.find(UnitKey(unit.context, FoldLikeLoader(UnitSource(buffer, unit, nullptr))));
    if (it == byKey.end()) continue;
    used[it->second] = true;
    const PoEntry& entry = catalog.entries[it->second];
    t.text = entry.str;
    if (entry.str.empty()) continue;
    if (entry.fuzzy) {
      t.status = UnitStatus::kFuzzy;
      continue;
    }
    if (unit.kind == UnitKind::kText) {
      SplitTranslation split = SplitTranslatedText(entry.str);
      if (!MarkupDifference(unit, split).empty()) {
        t.status = UnitStatus::kMarkupDiffers;
        plan.differing.emplace(unit.begin, static_cast<int32_t>(u));
        continue;
      }
      t.runs = std::move(split.runs);
      plan.translatedTexts.emplace(unit.begin, unit.end);
      for (size_t r = 0; r < unit.runs.size(); ++r) {
        // Where neither has a word there is nothing to draw.
        if (unit.runs[r].begin == unit.runs[r].end && Blank(t.runs[r])) continue;
        plan.runs.emplace(unit.runs[r].begin,
                          std::pair{static_cast<int32_t>(u), static_cast<int32_t>(r)});
      }
    } else {
      plan.strings.emplace(unit.begin, static_cast<int32_t>(u));
    }
    t.status = UnitStatus::kTranslated;
  }
  for (size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) plan.stale.push_back(static_cast<int32_t>(i));
  }
  return plan;
}

bool IsLatinLanguage(const std::string& language) {
  const std::string code = AsciiLower(language.substr(0, 2));
  return code != "ja" && code != "zh" && code != "ko";
}

}  // namespace twd3
