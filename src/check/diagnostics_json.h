#pragma once

#include <string>
#include <vector>

#include "script/diagnostic.h"

namespace twd3 {

// Diagnostics as a JSON array for editors: each an object with "file", "line", "column",
// "severity", "rule" (the checker's name for its kind; "" for a note within another), "message",
// "source" (the line, UTF-8) and "notes" (objects of the same kind).
std::string DiagnosticsJson(const std::vector<Diagnostic>& diagnostics);

}  // namespace twd3
