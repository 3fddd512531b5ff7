#include "script/scenario_loader.h"

#include <algorithm>
#include <array>
#include <string>

#include "formats/sjis.h"
#include "script/lexer.h"

namespace twd3 {
namespace {

// What the fold needs to know of each byte, looked up rather than tested: in Japanese text the
// tests would branch either way at random.
struct ByteFold {
  uint8_t upper;  // the byte upper-cased with the C locale's rule
  bool lead;      // in a lead-byte range of Shift_JIS
};

constexpr std::array<ByteFold, 256> kByteFolds = [] {
  std::array<ByteFold, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b].upper = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b);
    table[b].lead = IsSjisLead(static_cast<uint8_t>(b));
  }
  return table;
}();

}  // namespace

namespace {

// One pass over a file's bytes, in place; returns the stored length.
template <bool kUnscramble, bool kTextMode, bool kFold>
size_t Transform(std::span<uint8_t> bytes, bool& pendingTrail) {
  uint8_t* const data = bytes.data();
  const size_t size = bytes.size();
  size_t stored = 0;
  bool trail = pendingTrail;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if constexpr (kUnscramble) b ^= kScrambleKey;
    if constexpr (kTextMode) {
      // Text mode: CR LF arrives as LF, and Ctrl-Z ends the file.
      if (b == 0x1A) break;
      if (b == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    }
    // `stored` never passes `i`, so no byte is overwritten before it is read.
    if constexpr (kFold) {
      const ByteFold fold = kByteFolds[b];
      data[stored++] = trail ? b : fold.upper;
      // Every lead-range byte protects the next one, even one stored as a trail byte.
      trail = fold.lead;
    } else {
      data[stored++] = b;
    }
  }
  pendingTrail = trail;
  return stored;
}

// Line and column (characters) of a byte offset in UTF-8 text, and that line.
void LocateInUtf8(std::span<const uint8_t> text, size_t offset, ScenarioLoad::BadCharacter& bad) {
  size_t lineStart = 0;
  int32_t line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  int32_t column = 1;
  for (size_t i = lineStart; i < offset; ++i) {
    if ((text[i] & 0xC0) != 0x80) ++column;
  }
  // A byte-order mark is no character of the line.
  if (line == 1 && offset >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) --column;
  size_t lineEnd = lineStart;
  while (lineEnd < text.size() && text[lineEnd] != '\n' && text[lineEnd] != '\r') ++lineEnd;
  bad.line = line;
  bad.column = column;
  bad.lineText.assign(text.begin() + lineStart, text.begin() + lineEnd);
  if (bad.lineText.starts_with("\xEF\xBB\xBF")) bad.lineText.erase(0, 3);
}

// Converts a UTF-8 file in place (it never grows); false when a character has no CP932 form.
bool ConvertIfUtf8(std::span<uint8_t>& bytes, bool& utf8, ScenarioLoad::BadCharacter* bad) {
  utf8 = IsUtf8Scenario(bytes);
  if (!utf8) return true;
  Cp932Conversion converted = Utf8ToCp932Strict(bytes);
  if (converted.badOffset >= 0) {
    if (bad) {
      bad->character = converted.badCharacter;
      LocateInUtf8(bytes, static_cast<size_t>(converted.badOffset), *bad);
    }
    return false;
  }
  std::copy(converted.bytes.begin(), converted.bytes.end(), bytes.begin());
  bytes = bytes.first(converted.bytes.size());
  return true;
}

}  // namespace

size_t FoldScenarioFile(std::span<uint8_t> bytes, bool scrambled, bool& pendingTrail) {
  return scrambled ? Transform<true, false, true>(bytes, pendingTrail)
                   : Transform<false, true, true>(bytes, pendingTrail);
}

bool DecodeScenarioFile(std::vector<uint8_t>& bytes, bool scrambled, bool& utf8,
                        ScenarioLoad::BadCharacter* bad) {
  bool unused = false;
  if (scrambled) Transform<true, false, false>(bytes, unused);
  std::span<uint8_t> text(bytes);
  if (!ConvertIfUtf8(text, utf8, bad)) return false;
  size_t size = text.size();
  if (!scrambled) size = Transform<false, true, false>(text, unused);
  bytes.resize(size);
  return true;
}

std::optional<std::vector<uint8_t>> ReadSourceText(const GameFolder& folder,
                                                   const SourceFile& file) {
  std::optional<std::vector<uint8_t>> bytes = folder.Read(file.name, kMaxScenarioBytes);
  if (!bytes) return std::nullopt;
  bool utf8 = false;
  if (!DecodeScenarioFile(*bytes, file.scrambled, utf8)) return std::nullopt;
  return bytes;
}

void AppendScenarioFile(std::span<const uint8_t> file, bool scrambled, bool& pendingTrail,
                        std::vector<uint8_t>& out) {
  const size_t base = out.size();
  out.insert(out.end(), file.begin(), file.end());
  out.resize(base + FoldScenarioFile(std::span(out).subspan(base), scrambled, pendingTrail));
  out.push_back('\n');
}

ScenarioLoad LoadScenario(const GameFolder& folder, ScenarioBuffer& out, uint64_t maxBytes) {
  return LoadScenario(folder, out, LetterCase::kFolded, maxBytes);
}

ScenarioLoad LoadScenario(const GameFolder& folder, ScenarioBuffer& out, LetterCase letterCase,
                          uint64_t maxBytes) {
  out.bytes.clear();
  out.bytes.shrink_to_fit();
  out.written.clear();
  out.written.shrink_to_fit();
  out.labels = LabelIndex{};
  out.sources.Clear();

  ScenarioLoad load;
  struct Found {
    std::string name;
    uint64_t size;
    bool scrambled;
  };
  std::vector<Found> files;
  for (int n = 0;; ++n) {
    const std::string txt = std::to_string(n) + ".txt";
    const std::string scp = std::to_string(n) + ".scp";
    std::error_code txtError, scpError;
    if (auto size = folder.Size(txt, txtError)) {
      files.push_back({txt, *size, false});
    } else if (auto scpSize = folder.Size(scp, scpError)) {
      files.push_back({scp, *scpSize, true});
    } else {
      // A folder under the name ends the run as a missing file does, but is worth a warning.
      if (txtError != std::errc::no_such_file_or_directory) {
        load.unreadable.push_back({txt, txtError});
      }
      if (scpError != std::errc::no_such_file_or_directory) {
        load.unreadable.push_back({scp, scpError});
      }
      break;
    }
    load.totalBytes += files.back().size;
  }
  if (files.empty()) return load;
  if (load.totalBytes > maxBytes) {
    load.status = ScenarioLoad::Status::kTooLarge;
    return load;
  }

  // Room for every file, its LF and the final NUL. Each file is read into the free tail and
  // folded where it lies, since folding never lengthens it; a file that grew since it was
  // measured is cut at its measured size, so the limit holds.
  std::vector<uint8_t> bytes(load.totalBytes + files.size() + 1);
  const bool keepWritten = letterCase == LetterCase::kAlsoWritten;
  std::vector<uint8_t> written;
  if (keepWritten) written.reserve(bytes.size());
  SourceMap sources;
  size_t end = 0;
  bool pendingTrail = false;
  for (const Found& file : files) {
    std::error_code error;
    const size_t got = folder.ReadInto(file.name, std::span(bytes).subspan(end, file.size), error);
    // A read error ends the file like its end.
    if (error) load.unreadable.push_back({file.name, error});
    std::span<uint8_t> text = std::span(bytes).subspan(end, got);
    bool unused = false;
    if (file.scrambled) Transform<true, false, false>(text, unused);
    bool utf8 = false;
    if (!ConvertIfUtf8(text, utf8, &load.badCharacter)) {
      load.badCharacter.file = file.name;
      load.status = ScenarioLoad::Status::kBadCharacter;
      return load;
    }
    size_t stored = 0;
    if (keepWritten) {
      // The text-mode rules first, then the copy as written, then the fold over the same bytes.
      if (!file.scrambled) text = text.first(Transform<false, true, false>(text, unused));
      written.insert(written.end(), text.begin(), text.end());
      written.push_back('\n');
      stored = Transform<false, false, true>(text, pendingTrail);
    } else {
      stored = file.scrambled ? Transform<false, false, true>(text, pendingTrail)
                              : Transform<false, true, true>(text, pendingTrail);
    }
    sources.files.push_back({file.name, static_cast<int32_t>(end), static_cast<int32_t>(stored),
                             file.scrambled, utf8});
    sources.AddLines(bytes);
    end += stored;
    bytes[end++] = '\n';
  }
  bytes[end++] = 0;
  bytes.resize(end);
  if (keepWritten) written.push_back(0);
  out.labels = BuildLabelIndex(bytes);
  out.written = std::move(written);
  out.sources = std::move(sources);
  out.bytes = std::move(bytes);
  load.status = ScenarioLoad::Status::kLoaded;
  return load;
}

Diagnostic BadCharacterDiagnostic(const ScenarioLoad::BadCharacter& bad) {
  Diagnostic d;
  d.file = bad.file;
  d.line = bad.line;
  d.column = bad.column;
  d.sourceLine = bad.lineText;
  d.caretIndent = CaretIndentForUtf8(bad.lineText, bad.column);
  d.message = "the UTF-8 file holds '" + bad.character + "', which Shift_JIS (CP932) cannot hold";
  return d;
}

}  // namespace twd3
