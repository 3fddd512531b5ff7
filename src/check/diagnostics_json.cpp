#include "check/diagnostics_json.h"

#include <cstdio>

namespace twd3 {
namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string Object(const Diagnostic& d) {
  std::string out = "{\"file\":" + Quoted(d.file) + ",\"line\":" + std::to_string(d.line) +
                    ",\"column\":" + std::to_string(d.column) + ",\"severity\":" +
                    Quoted(std::string(SeverityName(d.severity))) +
                    ",\"message\":" + Quoted(d.message) + ",\"source\":" + Quoted(d.sourceLine) +
                    ",\"notes\":[";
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
