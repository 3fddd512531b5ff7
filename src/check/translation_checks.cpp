#include "check/translation_checks.h"

#include <memory>
#include <optional>

#include "check/rules.h"
#include "check/translation_page.h"
#include "formats/sjis.h"
#include "script/lexical_rules.h"
#include "script/translation_plan.h"

namespace twd3 {
namespace {

std::vector<std::string> OriginalRuns(const ScenarioBuffer& buffer, const TextUnit& unit) {
  return SplitTranslatedText(SjisToUtf8(UnitSource(buffer, unit, nullptr))).runs;
}

// Where the text after `from` goes on a new page as far as the statements show: after a label
// (a jump lands there) or a PAGE or TEXT statement.
bool PageBreakBetween(const ScenarioBuffer& buffer, int32_t from, int32_t to) {
  bool lineStart = true;
  for (int64_t p = from; p < to; ++p) {
    const uint8_t c = buffer.At(p);
    if (c == '\n') {
      lineStart = true;
      continue;
    }
    if (lineStart && c == '*') return true;
    if (lineStart && (c == 'P' || c == 'T') && p + 4 < to) {
      const std::string word{static_cast<char>(c), static_cast<char>(buffer.At(p + 1)),
                             static_cast<char>(buffer.At(p + 2)),
                             static_cast<char>(buffer.At(p + 3))};
      if (word == "PAGE" || word == "TEXT") return true;
    }
    if (!LexicalRules::IsBlank(c)) lineStart = false;
  }
  return false;
}

bool LineEndBetween(const ScenarioBuffer& buffer, int32_t from, int32_t to) {
  for (int64_t p = from; p < to; ++p) {
    if (buffer.At(p) == '\n') return true;
  }
  return false;
}

// The translated texts whose page runs out of rows where the original's does not: each page
// laid twice from the same start, the original on the grid and the translation as it is
// drawn (a language of Latin letters as Latin text, by the face's widths).
std::vector<bool> Overflows(const ScenarioBuffer& buffer, const PoCatalog& catalog,
                            const TranslationPlan& plan, const PageGeometries& pages) {
  std::vector<bool> out(plan.units.size(), false);
  std::unique_ptr<FontLibrary> fonts;
  if (IsLatinLanguage(PoHeaderField(catalog.header, "Language"))) {
    fonts = std::make_unique<FontLibrary>();
  }
  std::optional<PageLayout> shown, original;
  int32_t lastEnd = -1;
  bool pageEnded = true;
  for (size_t u = 0; u < plan.units.size(); ++u) {
    const TextUnit& unit = plan.units[u];
    if (unit.kind != UnitKind::kText) continue;
    const PageGeometry page = pages.At(unit.begin);
    if (pageEnded || !shown || PageBreakBetween(buffer, lastEnd, unit.begin)) {
      shown.emplace(page, fonts.get());
      original.emplace(page, nullptr);
    } else if (LineEndBetween(buffer, lastEnd, unit.begin)) {
      shown->NewRow();
      original->NewRow();
    }
    const UnitTranslation& t = plan.translations[u];
    const bool translated = t.status == UnitStatus::kTranslated;
    const std::vector<std::string> own = OriginalRuns(buffer, unit);
    for (const std::string& run : own) original->Lay(Utf8ToSjis(run));
    if (translated) {
      for (const std::string& run : t.runs) shown->Lay(Utf8ToSjis(run));
    } else {
      for (const std::string& run : own) shown->Lay(Utf8ToSjis(run));
    }
    if (translated && shown->Overflowed() && !original->Overflowed()) {
      out[u] = true;
      // Said once a page.
      shown.reset();
    }
    pageEnded = !unit.markup.empty() && unit.markup.back() == "\\";
    lastEnd = unit.end;
  }
  return out;
}

}  // namespace

std::vector<Diagnostic> CheckTranslation(const ScenarioBuffer& buffer, SourceTexts* texts,
                                         const PoCatalog& catalog, const std::string& poName) {
  std::vector<Diagnostic> out;
  const TranslationPlan plan = PlanTranslation(buffer, catalog);
  const PageGeometries pages(buffer);
  const std::vector<bool> overflows = Overflows(buffer, catalog, plan, pages);
  for (size_t u = 0; u < plan.units.size(); ++u) {
    const TextUnit& unit = plan.units[u];
    const UnitTranslation& t = plan.translations[u];
    auto at = [&](const Rule& rule, std::string message) {
      Diagnostic d = DiagnosticAt(buffer, texts, unit.begin, rule.severity, std::move(message));
      out.push_back(std::move(Tag(d, rule)));
    };
    switch (t.status) {
      case UnitStatus::kMissing:
        at(RuleNamed("translation-missing"), "this text has no translation in " + poName);
        break;
      case UnitStatus::kFuzzy:
        at(RuleNamed("translation-fuzzy"),
           "the translation of this text in " + poName + " is marked fuzzy");
        break;
      case UnitStatus::kMarkupDiffers:
        at(RuleNamed("translation-markup"),
           "the translation of this text in " + poName + " " +
               MarkupDifference(unit, SplitTranslatedText(t.text)) +
               "; the game shows the original");
        break;
      case UnitStatus::kTranslated:
        if (unit.kind == UnitKind::kText && overflows[u]) {
          at(RuleNamed("translation-overflow"),
             "the translation of this text in " + poName + " runs past the page's " +
                 std::to_string(pages.At(unit.begin).rows) +
                 " rows, where the original fits (the rest is left out)");
        }
        break;
    }
  }
  for (int32_t i : plan.stale) {
    const PoEntry& entry = catalog.entries[i];
    Diagnostic d;
    d.severity = Diagnostic::Severity::kWarning;
    d.file = poName;
    d.message = "the entry for \"" + entry.id.substr(0, 40) + "\"" +
                (entry.places.empty() ? std::string()
                                      : " (" + entry.places[0].first + ":" +
                                            std::to_string(entry.places[0].second) + ")") +
                " matches no text of the game: its original changed or went";
    out.push_back(std::move(Tag(d, RuleNamed("translation-stale"))));
  }
  return out;
}

}  // namespace twd3
