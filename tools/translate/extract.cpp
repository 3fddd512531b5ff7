#include "translate/extract.h"

#include <map>

#include "formats/sjis.h"
#include "script/text_units.h"
#include "version.h"

namespace twd3 {
namespace {

const char* KindNote(UnitKind kind) {
  switch (kind) {
    case UnitKind::kText:
      return "text up to its wait; keep its markup (@ \\ [n] %S %D $VAR !W …) as it is\n";
    case UnitKind::kOption:
      return "an option of SELECT\n";
    case UnitKind::kCaption:
      return "the window's title (CAPTION)\n";
    case UnitKind::kWrite:
      return "one glyph drawn by WRITE: one full-width character\n";
  }
  return "";
}

}  // namespace

PoCatalog ExtractTemplate(const ScenarioBuffer& buffer, SourceTexts* texts,
                          const std::string& game) {
  PoCatalog catalog;
  catalog.header = "Project-Id-Version: " + game +
                   "\n"
                   "Language: \n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: text/plain; charset=UTF-8\n"
                   "Content-Transfer-Encoding: 8bit\n"
                   "X-Generator: twd3-translate " TWD3_VERSION "\n";
  for (const TextUnit& unit : FindTextUnits(buffer)) {
    PoEntry entry;
    entry.context = unit.context;
    entry.id = SjisToUtf8(UnitSource(buffer, unit, texts));
    entry.extractedComment = KindNote(unit.kind);
    if (auto at = buffer.sources.Locate(buffer.bytes, unit.begin)) {
      entry.places.emplace_back(buffer.sources.files[at->file].name, at->line);
    }
    catalog.entries.push_back(std::move(entry));
  }
  return catalog;
}

}  // namespace twd3
