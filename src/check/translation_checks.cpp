#include "check/translation_checks.h"

#include "check/rules.h"
#include "formats/sjis.h"
#include "script/translation_plan.h"
#include "text/text_state.h"

namespace twd3 {
namespace {

// How many cells a translated run takes on the grid, two single-byte characters to a cell,
// and how many new rows its line ends start.
void CountRun(const std::string& utf8, int64_t& cells, int64_t& rows) {
  const std::string sjis = Utf8ToSjis(utf8);
  for (size_t i = 0; i < sjis.size();) {
    if (sjis[i] == '\n') {
      ++rows;
      ++i;
      continue;
    }
    ++cells;
    if (IsSjisLead(static_cast<uint8_t>(sjis[i])) || (i + 1 < sjis.size() && sjis[i + 1] != '\n'))
      ++i;
    ++i;
  }
}

}  // namespace

std::vector<Diagnostic> CheckTranslation(const ScenarioBuffer& buffer, SourceTexts* texts,
                                         const PoCatalog& catalog, const std::string& poName) {
  std::vector<Diagnostic> out;
  const TranslationPlan plan = PlanTranslation(buffer, catalog);
  const TextState page;  // the default grid: 19 cells by 13 rows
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
        if (unit.kind == UnitKind::kText) {
          // A rough measure on the default page: the translation's cells and rows against the
          // original's, from the same start.
          int64_t cells = 0, rows = 0, originalCells = 0, originalRows = 0;
          for (const std::string& run : t.runs) CountRun(run, cells, rows);
          CountRun(SjisToUtf8(UnitSource(buffer, unit, nullptr)), originalCells, originalRows);
          const int64_t used = rows + (cells + page.textCols - 1) / page.textCols;
          const int64_t had = originalRows + (originalCells + page.textCols - 1) / page.textCols;
          if (used > had && used > page.textRows) {
            at(RuleNamed("translation-overflow"),
               "the translation of this text in " + poName + " takes " + std::to_string(used) +
                   " rows, more than the page's " + std::to_string(page.textRows));
          }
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
