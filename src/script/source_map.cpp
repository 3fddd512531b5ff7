/*
 * Turns a buffer offset back into a file, line and column for messages. AddLines appends one
 * file's line starts to the table shared by all files; Locate finds the file by binary search over
 * the file starts, then the line by a second search in that file's slice of the table, and Where
 * formats the result. Both searches need ascending offsets, so files must be pushed in buffer
 * order, with AddLines run after each push.
 */
#include "script/source_map.h"

#include <algorithm>
#include <cstring>

namespace twd3 {

void SourceMap::AddLines(const std::vector<uint8_t>& bytes) {
  const SourceFile& f = files.back();
  firstLine.push_back(static_cast<int32_t>(lineStarts.size()));
  lineStarts.push_back(f.start);
  const uint8_t* base = bytes.data();
  const uint8_t* p = base + f.start;
  const uint8_t* end = base + f.start + f.length;
  while (p < end) {
    const void* lf = std::memchr(p, '\n', end - p);
    if (!lf) break;
    p = static_cast<const uint8_t*>(lf) + 1;
    // An LF that ends the file opens no further line: "a\nb\n" at offset 0 gives the starts 0 and
    // 2, not 4.
    if (p < end) lineStarts.push_back(static_cast<int32_t>(p - base));
  }
}

int32_t SourceMap::LineCount(int32_t file) const {
  const size_t next =
      static_cast<size_t>(file) + 1 < firstLine.size() ? firstLine[file + 1] : lineStarts.size();
  return static_cast<int32_t>(next - firstLine[file]);
}

std::optional<SourceLocation> SourceMap::Locate(const std::vector<uint8_t>& bytes,
                                                int64_t pos) const {
  if (files.empty() || pos < 0) return std::nullopt;
  auto it = std::upper_bound(files.begin(), files.end(), pos,
                             [](int64_t p, const SourceFile& f) { return p < f.start; });
  if (it == files.begin()) return std::nullopt;
  const int32_t file = static_cast<int32_t>(it - files.begin() - 1);
  const SourceFile& f = files[file];
  const int64_t end = static_cast<int64_t>(f.start) + f.length;
  if (pos >= end) {
    // Behind the text: on its last line, after its last character.
    pos = end;
    if (f.length > 0 && bytes[end - 1] == '\n') pos = end - 1;
  }
  const auto first = lineStarts.begin() + firstLine[file];
  const auto last = first + LineCount(file);
  // The first start beyond pos, less one. It cannot fall before the slice, because the file's own
  // start is its first entry and pos is not below it.
  const auto line = std::upper_bound(first, last, pos) - 1;
  SourceLocation at;
  at.file = file;
  at.line = static_cast<int32_t>(line - first) + 1;
  at.lineStart = *line;
  const void* lf = std::memchr(bytes.data() + at.lineStart, '\n', end - at.lineStart);
  at.lineEnd = lf ? static_cast<int32_t>(static_cast<const uint8_t*>(lf) - bytes.data())
                  : static_cast<int32_t>(end);
  at.byteColumn = static_cast<int32_t>(pos - at.lineStart);
  return at;
}

std::string SourceMap::Where(const std::vector<uint8_t>& bytes, int64_t pos) const {
  const std::optional<SourceLocation> at = Locate(bytes, pos);
  if (!at) return "?";
  return files[at->file].name + ":" + std::to_string(at->line);
}

}  // namespace twd3
