#pragma once

#include <string>

#include "formats/po_file.h"
#include "script/diagnostic.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// The translation template of a loaded scenario: one entry per text unit, option, caption and
// WRITE string, in the order of the scenario, with its file and line, its context and its text
// in the author's spelling (markup as written). `game` names the project in the header.
PoCatalog ExtractTemplate(const ScenarioBuffer& buffer, SourceTexts* texts,
                          const std::string& game);

}  // namespace twd3
