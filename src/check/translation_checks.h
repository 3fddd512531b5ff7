#pragma once

#include <string>
#include <vector>

#include "formats/po_file.h"
#include "script/diagnostic.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// What a translation lacks or gets wrong against the loaded scenario: texts not translated,
// fuzzy entries, entries whose original went (said at the PO file's reference), markup that
// differs from the original's (an error: the game shows the original there), and texts that
// no longer fit on the page from where the original's begins. `poName` names the PO file.
std::vector<Diagnostic> CheckTranslation(const ScenarioBuffer& buffer, SourceTexts* texts,
                                         const PoCatalog& catalog, const std::string& poName);

}  // namespace twd3
