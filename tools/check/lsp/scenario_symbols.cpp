#include "check/lsp/scenario_symbols.h"

#include <algorithm>
#include <set>

namespace twd3 {

namespace {

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool IsSeparator(uint8_t b) {
  return b == ':' || b == '\t' || b == '\n' || b == ',' || b == ' ' || b == '"' || b == 0;
}

bool IsBlank(uint8_t b) { return b == ' ' || b == '\t'; }

bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

int64_t LineStartOf(const ScenarioBuffer& buffer, int64_t pos) {
  while (pos > 0 && buffer.bytes[pos - 1] != '\n') --pos;
  return pos;
}

// Calls `token(word)` for every token of the command lines outside strings, and
// `label(word)` for the name token of every label line.
template <typename Token, typename Label>
void ForEachToken(const ScenarioBuffer& buffer, Token token, Label label) {
  const std::vector<uint8_t>& b = buffer.bytes;
  const int64_t size = static_cast<int64_t>(b.size());
  int64_t p = 0;
  while (p < size && b[p] != 0) {
    while (p < size && IsBlank(b[p])) ++p;
    if (p >= size) break;
    if (b[p] == '*') {
      int64_t e = p + 1;
      while (e < size && !IsSeparator(b[e])) ++e;
      label(Word{p, e});
    } else if (IsLetter(b[p])) {
      while (p < size && b[p] != '\n' && b[p] != 0) {
        if (b[p] == '"') {
          ++p;
          while (p < size && b[p] != '"' && b[p] != '\n' && b[p] != 0) ++p;
          if (p < size && b[p] == '"') ++p;
        } else if (IsSeparator(b[p])) {
          ++p;
        } else {
          int64_t e = p;
          while (e < size && !IsSeparator(b[e])) ++e;
          token(Word{p, e});
          p = e;
        }
      }
    }
    while (p < size && b[p] != '\n' && b[p] != 0) ++p;
    if (p < size && b[p] == '\n') ++p;
  }
}

}  // namespace

std::optional<int64_t> BufferPos(const ScenarioBuffer& buffer, int32_t file, TextPosition at) {
  const SourceMap& map = buffer.sources;
  if (file < 0 || file >= static_cast<int32_t>(map.files.size()) || at.line < 0 ||
      at.character < 0) {
    return std::nullopt;
  }
  const int32_t first = map.firstLine[file];
  const int32_t last = file + 1 < static_cast<int32_t>(map.firstLine.size())
                           ? map.firstLine[file + 1]
                           : static_cast<int32_t>(map.lineStarts.size());
  if (at.line >= last - first) return std::nullopt;
  const SourceFile& f = map.files[file];
  const int64_t fileEnd = int64_t{f.start} + f.length;
  int64_t p = map.lineStarts[first + at.line];
  for (int32_t n = 0; n < at.character && p < fileEnd && buffer.bytes[p] != '\n'; ++n) {
    p += IsLead(buffer.bytes[p]) && p + 1 < fileEnd ? 2 : 1;
  }
  return p;
}

std::optional<TextSpan> SpanOf(const ScenarioBuffer& buffer, int64_t from, int64_t to) {
  const std::optional<SourceLocation> where = buffer.sources.Locate(buffer.bytes, from);
  if (!where) return std::nullopt;
  TextSpan span;
  span.file = where->file;
  span.start.line = span.end.line = where->line - 1;
  int32_t n = 0;
  int64_t p = where->lineStart;
  for (; p < from; ++n) p += IsLead(buffer.bytes[p]) ? 2 : 1;
  span.start.character = n;
  for (; p < to && p < where->lineEnd; ++n) p += IsLead(buffer.bytes[p]) ? 2 : 1;
  span.end.character = n;
  return span;
}

Word WordAt(const ScenarioBuffer& buffer, int64_t pos) {
  const std::vector<uint8_t>& b = buffer.bytes;
  const int64_t size = static_cast<int64_t>(b.size());
  pos = std::clamp<int64_t>(pos, 0, size);
  Word w{pos, pos};
  // Separators are single bytes below any trail byte, so the scan back never splits a character.
  while (w.start > 0 && !IsSeparator(b[w.start - 1])) --w.start;
  while (w.end < size && !IsSeparator(b[w.end])) ++w.end;
  return w;
}

std::string_view WordText(const ScenarioBuffer& buffer, Word word) {
  return std::string_view(reinterpret_cast<const char*>(buffer.bytes.data()) + word.start,
                          static_cast<size_t>(word.end - word.start));
}

bool InString(const ScenarioBuffer& buffer, int64_t pos) {
  int quotes = 0;
  for (int64_t p = LineStartOf(buffer, pos); p < pos; ++p) quotes += buffer.bytes[p] == '"';
  return quotes % 2 == 1;
}

bool AtStatementStart(const ScenarioBuffer& buffer, int64_t wordStart) {
  int64_t p = wordStart;
  while (p > 0 && IsBlank(buffer.bytes[p - 1])) --p;
  return p == 0 || buffer.bytes[p - 1] == '\n' || buffer.bytes[p - 1] == ':';
}

std::vector<Word> LabelTokens(const ScenarioBuffer& buffer, std::string_view name,
                              bool definitions) {
  std::vector<Word> defined;
  std::vector<Word> used;
  auto named = [&](Word w) {
    return WordText(buffer, w).size() == name.size() + 1 &&
           WordText(buffer, w).substr(1) == name;
  };
  ForEachToken(
      buffer,
      [&](Word w) {
        if (buffer.bytes[w.start] == '*' && named(w)) used.push_back(w);
      },
      [&](Word w) {
        if (definitions && named(w)) defined.push_back(w);
      });
  defined.insert(defined.end(), used.begin(), used.end());
  return defined;
}

std::vector<std::string> VariableNames(const ScenarioBuffer& buffer) {
  std::set<std::string, std::less<>> names;
  ForEachToken(
      buffer,
      [&](Word w) {
        const std::string_view text = WordText(buffer, w);
        if (text.size() > 1 && text[0] == '$' && !names.contains(text.substr(1))) {
          names.emplace(text.substr(1));
        }
      },
      [](Word) {});
  return {names.begin(), names.end()};
}

}  // namespace twd3
