#include "check/rules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "formats/sjis.h"

namespace twd3 {
namespace {

using Severity = Diagnostic::Severity;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The rule `name` if it can be silenced; otherwise a diagnostic that says why not.
std::optional<Diagnostic> Unsilenceable(std::string_view name) {
  Diagnostic d;
  Tag(d, RuleNamed("unknown-rule"));
  const Rule* rule = FindRule(name);
  const std::string shown = SjisToUtf8(name);
  if (!rule) {
    d.message = "no rule is named '" + shown + "'; twd3-check --list-rules lists them";
  } else if (rule->severity == Severity::kError) {
    d.message = "'" + shown + "' is an error, and an error cannot be silenced";
  } else {
    return std::nullopt;
  }
  return d;
}

}  // namespace

const Rule* FindRule(std::string_view name) {
  for (const Rule& rule : kRules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

std::string RuleList() {
  size_t width = 0;
  for (const Rule& rule : kRules) width = std::max(width, rule.name.size());
  std::string out;
  for (const Rule& rule : kRules) {
    out += std::string(rule.name) + std::string(width + 2 - rule.name.size(), ' ');
    const std::string_view severity = SeverityName(rule.severity);
    out += std::string(severity) + std::string(9 - severity.size(), ' ');
    out += std::string(rule.description) + "\n";
  }
  return out;
}

void ApplyIgnoreComments(const ScenarioBuffer& buffer, std::vector<Diagnostic>& diagnostics) {
  const std::vector<uint8_t>& bytes = buffer.bytes;
  const size_t end = std::find(bytes.begin(), bytes.end(), uint8_t{0}) - bytes.begin();
  // The rules silenced on each line, by file name and line.
  std::map<std::pair<std::string, int32_t>, std::set<std::string>> ignores;
  std::vector<Diagnostic> unknown;
  // Rules waiting for the next statement line of the same file.
  std::set<std::string> pending;
  int32_t pendingFile = -1;
  for (size_t start = 0; start < end;) {
    size_t lineEnd = start;
    while (lineEnd < end && bytes[lineEnd] != '\n') ++lineEnd;
    const std::string_view line = Trim(
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, lineEnd - start));
    if (!line.empty() && line.front() == ';') {
      const std::string text = Lower(Trim(line.substr(1)));
      constexpr std::string_view kPrefix = "twd3-check:";
      if (text.starts_with(kPrefix)) {
        std::string_view rest = Trim(std::string_view(text).substr(kPrefix.size()));
        if (rest.starts_with("ignore") && (rest.size() == 6 || rest[6] == ' ' || rest[6] == '\t')) {
          rest = Trim(rest.substr(6));
          const std::optional<SourceLocation> at = buffer.sources.Locate(bytes, start);
          if (at && at->file != pendingFile) pending.clear();
          pendingFile = at ? at->file : -1;
          while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string name(Trim(rest.substr(0, comma)));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            if (name.empty()) continue;
            if (std::optional<Diagnostic> d = Unsilenceable(name)) {
              if (at) {
                d->file = buffer.sources.files[at->file].name;
                d->line = at->line;
              }
              unknown.push_back(std::move(*d));
              continue;
            }
            pending.insert(name);
          }
        }
      }
    } else if (!line.empty() && !pending.empty()) {
      const std::optional<SourceLocation> at = buffer.sources.Locate(bytes, start);
      if (at && at->file == pendingFile) {
        ignores[{buffer.sources.files[at->file].name, at->line}].merge(pending);
      }
      pending.clear();
    }
    start = lineEnd + 1;
  }
  if (!ignores.empty()) {
    std::erase_if(diagnostics, [&](const Diagnostic& d) {
      if (d.severity == Severity::kError) return false;
      const auto ignore = ignores.find({d.file, d.line});
      return ignore != ignores.end() && ignore->second.count(d.rule);
    });
  }
  diagnostics.insert(diagnostics.end(), unknown.begin(), unknown.end());
}

void SilenceRules(std::span<const std::string> rules, std::vector<Diagnostic>& diagnostics) {
  std::set<std::string> silenced;
  std::vector<Diagnostic> unknown;
  for (const std::string& name : rules) {
    if (std::optional<Diagnostic> d = Unsilenceable(name)) {
      unknown.push_back(std::move(*d));
    } else {
      silenced.insert(name);
    }
  }
  std::erase_if(diagnostics, [&](const Diagnostic& d) {
    return d.severity != Severity::kError && silenced.count(d.rule);
  });
  if (silenced.count(std::string(RuleNamed("unknown-rule").name))) return;
  diagnostics.insert(diagnostics.begin(), unknown.begin(), unknown.end());
}

}  // namespace twd3
