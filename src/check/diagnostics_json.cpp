#include "check/diagnostics_json.h"

#include "formats/json_string.h"

namespace twd3 {
namespace {

std::string Object(const Diagnostic& d) {
  std::string out = "{\"file\":" + JsonString(d.file) + ",\"line\":" + std::to_string(d.line) +
                    ",\"column\":" + std::to_string(d.column) +
                    ",\"severity\":" + JsonString(std::string(SeverityName(d.severity))) +
                    ",\"rule\":" + JsonString(d.rule) + ",\"message\":" + JsonString(d.message) +
                    ",\"source\":" + JsonString(d.sourceLine) + ",\"notes\":[";
  for (size_t i = 0; i < d.notes.size(); ++i) {
    if (i > 0) out += ",";
    out += Object(d.notes[i]);
  }
  return out + "]}";
}

}  // namespace

std::string DiagnosticsJson(const std::vector<Diagnostic>& diagnostics) {
  std::string out = "[";
  for (size_t i = 0; i < diagnostics.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    out += Object(diagnostics[i]);
  }
  return out + (diagnostics.empty() ? "]\n" : "\n]\n");
}

}  // namespace twd3
