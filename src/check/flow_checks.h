#pragma once

#include <optional>
#include <string>
#include <vector>

#include "script/diagnostic.h"
#include "script/scenario_buffer.h"
#include "text/text_state.h"

namespace twd3 {

// The scenario's ways as label blocks joined by its jumps, calls, returns, choices and the reading
// on (into the next label and from one file into the next), and what certainly goes wrong on
// them: a RETURN reached from *START with nothing to return to, a variable defined twice on one
// straight path (errors: the game stops), a GOSUB whose subroutine no way leads to RETURN, a file
// that runs on into the next file, a route that runs on into another route's ending (warnings).
// Every walk is bounded: a scenario's jumps may form any graph.
void CheckFlow(const ScenarioBuffer& buffer, SourceTexts* texts, std::vector<Diagnostic>& out);

// What is wrong with SELECT's options drawn from the page's place in `page` (one row an option,
// from the current row and column): nothing when they fit the page's rows and columns.
std::optional<std::string> ChoicesDoNotFit(const TextState& page,
                                           const std::vector<std::string>& texts);

}  // namespace twd3
