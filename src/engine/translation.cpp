#include "engine/translation.h"

#include <utility>

#include "engine/engine.h"
#include "formats/sjis.h"
#include "script/lexical_rules.h"

namespace twd3 {
namespace {

// The original's words of a run as the player would read them: rows split by "\n", the
// interpreter's skipped blanks and line joins left out.
std::string OriginalWords(const ScenarioBuffer& b, const TextRun& run) {
  std::string out;
  int64_t p = run.begin;
  while (p < run.end) {
    const uint8_t c = b.At(p);
    if (c == '/' && b.At(p + 1) == '\n') {
      p += 2;
      while (p < run.end && LexicalRules::IsBlank(b.At(p))) ++p;
      continue;
    }
    if (c == '\n') {
      out.push_back('\n');
      ++p;
      while (p < run.end && LexicalRules::IsBlank(b.At(p))) ++p;
      continue;
    }
    out.push_back(static_cast<char>(c));
    if (IsSjisLead(c) && p + 1 < run.end) out.push_back(static_cast<char>(b.At(++p)));
    ++p;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

void SetTranslation(Engine& e, std::shared_ptr<const PoCatalog> catalog, std::string name) {
  TranslationState& t = e.translation;
  t.catalog = std::move(catalog);
  t.name = std::move(name);
  t.latin = t.catalog && IsLatinLanguage(PoHeaderField(t.catalog->header, "Language"));
  t.showOriginal = false;
  t.told.clear();
  t.plan = TranslationPlan{};
  t.planned = false;
  PlanTranslationForScenario(e);
}

void PlanTranslationForScenario(Engine& e) {
  TranslationState& t = e.translation;
  t.told.clear();
  t.planned = false;
  t.plan = TranslationPlan{};
  if (!t.catalog || !e.script.scenario.Loaded()) return;
  t.plan = PlanTranslation(e.script.scenario, *t.catalog);
  t.planned = true;
}

bool TranslationShown(const Engine& e) {
  return e.translation.planned && !e.translation.showOriginal;
}

bool TranslatedRunAt(Engine& e, int32_t pos, TranslatedRun& run) {
  if (!TranslationShown(e)) return false;
  TranslationState& t = e.translation;
  auto it = t.plan.runs.find(pos);
  if (it == t.plan.runs.end()) {
    // Said once a unit, where the player meets it.
    auto differing = t.plan.differing.find(pos);
    if (differing != t.plan.differing.end() && t.told.insert(differing->second).second) {
      e.Warning(pos, "the translation of this text is not shown: its markup is not the original's",
                {"twd3-check --translation " + t.name + " says where they differ"});
    }
    return false;
  }
  const auto [u, r] = it->second;
  const TextUnit& unit = t.plan.units[u];
  run.text = &t.plan.translations[u].runs[r];
  run.end = unit.runs[r].end;
  run.original = OriginalWords(e.script.scenario, unit.runs[r]);
  return true;
}

void ReachedTextWait(Engine& e) {
  int64_t& to = e.translation.replayTo;
  if (to < 0) return;
  if (!e.script.skipMode || e.reading.waitPos == to || e.script.execState == ExecState::PageWait) {
    e.script.skipMode = false;
    to = -1;
  }
}

bool LatinTranslationAt(const Engine& e, int32_t pos) {
  if (!TranslationShown(e) || !e.translation.latin) return false;
  const auto& texts = e.translation.plan.translatedTexts;
  auto it = texts.upper_bound(pos);
  if (it == texts.begin()) return false;
  --it;
  return pos < it->second;
}

bool LatinStringAt(const Engine& e, int32_t quotePos) {
  return TranslationShown(e) && e.translation.latin &&
         e.translation.plan.strings.contains(quotePos);
}

std::string ShownString(Engine& e, int32_t quotePos, const std::string& sjis) {
  if (!TranslationShown(e)) return sjis;
  auto it = e.translation.plan.strings.find(quotePos);
  if (it == e.translation.plan.strings.end()) return sjis;
  return Utf8ToSjis(e.translation.plan.translations[it->second].text);
}

std::string ShownStringUtf8(Engine& e, int32_t quotePos, const std::string& sjis) {
  if (TranslationShown(e)) {
    auto it = e.translation.plan.strings.find(quotePos);
    if (it != e.translation.plan.strings.end()) {
      return e.translation.plan.translations[it->second].text;
    }
  }
  return SjisToUtf8(sjis);
}

}  // namespace twd3
