#include "script/diagnostic.h"

#include <algorithm>

#include "formats/sjis.h"
#include "script/scenario_loader.h"

namespace twd3 {
namespace {

// Optimal string alignment: an insertion, a deletion, a change or two neighbours swapped each
// cost one, so *JUGDE is one step from *JUDGE.
size_t EditDistance(std::string_view a, std::string_view b) {
  const size_t width = b.size() + 1;
  std::vector<size_t> before(width), prev(width), row(width);
  for (size_t j = 0; j < width; ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] =
          std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, prev);
    std::swap(prev, row);
  }
  return prev[b.size()];
}

}  // namespace

std::string_view SeverityName(Diagnostic::Severity severity) {
  switch (severity) {
    case Diagnostic::Severity::kError:
      return "error";
    case Diagnostic::Severity::kWarning:
      return "warning";
    case Diagnostic::Severity::kNote:
      return "note";
  }
  return "error";
}

std::string FormatDiagnostic(const Diagnostic& d) {
  std::string out;
  if (!d.file.empty()) {
    out += d.file;
    if (d.line > 0) out += ":" + std::to_string(d.line);
    if (d.line > 0 && d.column > 0) out += ":" + std::to_string(d.column);
    out += ": ";
  }
  out += SeverityName(d.severity);
  out += ": ";
  out += d.message;
  if (!d.rule.empty()) out += " [" + d.rule + "]";
  out += '\n';
  if (!d.file.empty() && d.line > 0 && d.column > 0 && d.severity != Diagnostic::Severity::kNote) {
    const std::string number = std::to_string(d.line);
    const std::string gutter(std::max<size_t>(number.size(), 4), ' ');
    out += gutter.substr(number.size()) + number + " | " + d.sourceLine + "\n";
    out += gutter + " | " + d.caretIndent + "^\n";
  }
  for (const Diagnostic& note : d.notes) out += FormatDiagnostic(note);
  return out;
}

const std::vector<uint8_t>* SourceTexts::Original(const ScenarioBuffer& buffer, int32_t index) {
  const std::vector<SourceFile>& files = buffer.sources.files;
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return nullptr;
  if (texts_.size() != files.size()) texts_.assign(files.size(), Entry{});
  Entry& entry = texts_[index];
  if (!entry.tried) {
    entry.tried = true;
    if (auto text = ReadSourceText(folder_, files[index])) {
      // A file edited since it was loaded no longer lines up with the buffer.
      entry.valid = text->size() == static_cast<size_t>(files[index].length);
      if (entry.valid) entry.text = std::move(*text);
    }
  }
  return entry.valid ? &entry.text : nullptr;
}

Diagnostic DiagnosticAt(const ScenarioBuffer& buffer, SourceTexts* texts, int64_t pos,
                        Diagnostic::Severity severity, std::string message) {
  Diagnostic d;
  d.severity = severity;
  d.message = std::move(message);
  const std::optional<SourceLocation> at = buffer.sources.Locate(buffer.bytes, pos);
  if (!at) return d;
  const SourceFile& file = buffer.sources.files[at->file];
  d.file = file.name;
  d.line = at->line;
  const std::vector<uint8_t>* original = texts ? texts->Original(buffer, at->file) : nullptr;
  // The original text has the buffer's offsets, less the file's start.
  const uint8_t* lineBytes = original ? original->data() + (at->lineStart - file.start)
                                      : buffer.bytes.data() + at->lineStart;
  std::string line(reinterpret_cast<const char*>(lineBytes), at->lineEnd - at->lineStart);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t before = std::min<size_t>(at->byteColumn, line.size());
  int32_t column = 1;
  for (size_t i = 0; i < before; ++i) {
    const uint8_t b = static_cast<uint8_t>(line[i]);
    d.caretIndent += b == '\t' ? '\t' : ' ';
    if (IsSjisLead(b) && i + 1 < before) {
      d.caretIndent += ' ';
      ++i;
    }
    ++column;
  }
  d.column = column + static_cast<int32_t>(at->byteColumn - before);
  d.sourceLine = SjisToUtf8(line);
  return d;
}

std::string OriginalSpelling(const ScenarioBuffer& buffer, SourceTexts* texts, int64_t pos,
                             size_t length) {
  const std::optional<SourceLocation> at = buffer.sources.Locate(buffer.bytes, pos);
  if (!at || pos < 0 || static_cast<size_t>(pos) >= buffer.bytes.size()) return {};
  const SourceFile& file = buffer.sources.files[at->file];
  const std::vector<uint8_t>* original = texts ? texts->Original(buffer, at->file) : nullptr;
  const size_t end = static_cast<size_t>(file.start) + file.length;
  const size_t from = static_cast<size_t>(pos);
  length = std::min(length, end > from ? end - from : 0);
  const uint8_t* text = original ? original->data() + (pos - file.start) : &buffer.bytes[pos];
  return std::string(reinterpret_cast<const char*>(text), length);
}

std::string CaretIndentForUtf8(std::string_view line, int32_t column) {
  std::string indent;
  int32_t seen = 1;
  for (size_t i = 0; i < line.size() && seen < column;) {
    const uint8_t b = static_cast<uint8_t>(line[i]);
    size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    uint32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
    for (size_t k = 1; k < len && i + k < line.size(); ++k) {
      cp = cp << 6 | (static_cast<uint8_t>(line[i + k]) & 0x3F);
    }
    if (b == '\t') {
      indent += '\t';
    } else if (cp < 0x1100 || (cp >= 0xFF61 && cp <= 0xFF9F)) {
      indent += ' ';
    } else {
      indent += "  ";
    }
    i += len;
    ++seen;
  }
  return indent;
}

std::string NearestWord(std::string_view word, std::span<const std::string_view> candidates) {
  std::string_view best;
  size_t bestDistance = SIZE_MAX;
  for (std::string_view c : candidates) {
    const size_t d = EditDistance(word, c);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  // A third of the word may be wrong, at least one and at most three characters.
  const size_t allowed = std::clamp<size_t>(word.size() / 3, 1, 3);
  if (best.empty() || bestDistance == 0 || bestDistance > allowed) return {};
  return std::string(best);
}

}  // namespace twd3
