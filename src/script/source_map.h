#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace twd3 {

// One scenario file's place in the buffer.
struct SourceFile {
  std::string name;     // "0.txt", "1.scp" …
  int32_t start = 0;    // buffer offset of its first byte
  int32_t length = 0;   // its bytes as stored, without the LF the loader appends
  bool scrambled = false;
  bool utf8 = false;    // converted from UTF-8 at load
};

// Where a buffer position came from.
struct SourceLocation {
  int32_t file = -1;       // index into SourceMap::files
  int32_t line = 0;        // 1-based
  int32_t lineStart = 0;   // buffer offset of the line's first byte
  int32_t lineEnd = 0;     // buffer offset of its LF (or of the file's end)
  int32_t byteColumn = 0;  // 0-based, in bytes of the line
};

// For every byte of the scenario buffer, the file and line it came from: the files as runs of
// the buffer, and the offsets where lines begin (one table for all files, four bytes a line).
struct SourceMap {
  std::vector<SourceFile> files;
  std::vector<int32_t> lineStarts;
  // Index into lineStarts of each file's first line.
  std::vector<int32_t> firstLine;

  void Clear() { *this = SourceMap{}; }
  // Records the lines of `bytes` from files.back().start on; called once per file.
  void AddLines(const std::vector<uint8_t>& bytes);
  // Positions past a file's text (the LF the loader appends, the final NUL) belong to its last
  // line, just behind its end.
  std::optional<SourceLocation> Locate(const std::vector<uint8_t>& bytes, int64_t pos) const;
  int32_t LineCount(int32_t file) const;
  // The file and line of a label or statement, as "0.txt:12".
  std::string Where(const std::vector<uint8_t>& bytes, int64_t pos) const;
};

}  // namespace twd3
