#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_folder.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// A message about a place in the scenario, in the form compilers use:
//
//   0.txt:3:6: error: ラベル*EDNが見つかりません。 [missing-label]
//       3 | goto *edn
//         |      ^
//   0.txt:9:1: note: did you mean '*END'?
struct Diagnostic {
  enum class Severity { kError, kWarning, kNote };
  Severity severity = Severity::kError;
  std::string file;         // empty: no place at all
  int32_t line = 0;         // 0: the file as a whole
  int32_t column = 0;       // 1-based, in characters (a two-byte character counts one)
  std::string message;      // UTF-8
  std::string rule;         // the checker's name for this kind of diagnostic; empty: none
  std::string sourceLine;   // UTF-8; empty: no source line shown
  std::string caretIndent;  // blanks (tabs kept) as wide as the text before the column
  std::vector<Diagnostic> notes;
};

std::string_view SeverityName(Diagnostic::Severity severity);
// The diagnostic and its notes as lines of text, each ended by LF.
std::string FormatDiagnostic(const Diagnostic& d);

// The scenario files' text as the author wrote it (not case-folded), read again from the game
// folder when a diagnostic first needs a file and kept until the scenario is loaded again.
class SourceTexts {
 public:
  explicit SourceTexts(const GameFolder& folder) : folder_(folder) {}
  // The unfolded text of file `index` of `buffer`, or nullptr when it no longer matches.
  const std::vector<uint8_t>* Original(const ScenarioBuffer& buffer, int32_t index);
  // Forgets what was read; called whenever the scenario is loaded again.
  void Clear() { texts_.clear(); }
  // Gives file `index` of `buffer` a text that is not the folder's (an editor's, unsaved).
  void Provide(const ScenarioBuffer& buffer, int32_t index, std::vector<uint8_t> text) {
    if (index < 0 || static_cast<size_t>(index) >= buffer.sources.files.size()) return;
    if (texts_.size() != buffer.sources.files.size()) texts_.assign(buffer.sources.files.size(), Entry{});
    texts_[index] = Entry{true, std::move(text), true};
  }

 private:
  struct Entry {
    bool tried = false;
    std::vector<uint8_t> text;
    bool valid = false;
  };
  const GameFolder& folder_;
  std::vector<Entry> texts_;
};

// A diagnostic at buffer position `pos`, with its source line in the author's spelling when
// `texts` can give it. A position outside the scenario gives a diagnostic without a place.
Diagnostic DiagnosticAt(const ScenarioBuffer& buffer, SourceTexts* texts, int64_t pos,
                        Diagnostic::Severity severity, std::string message);

// The bytes of the buffer from `pos` as the author wrote them (at most `length`), for names.
std::string OriginalSpelling(const ScenarioBuffer& buffer, SourceTexts* texts, int64_t pos,
                             size_t length);

// Blanks as wide as the UTF-8 text before 1-based character `column` (tabs kept; Japanese
// full-width characters two columns wide).
std::string CaretIndentForUtf8(std::string_view line, int32_t column);

// The candidate nearest to `word` by edit distance, if it is near enough to be a likely typo.
std::string NearestWord(std::string_view word, std::span<const std::string_view> candidates);

}  // namespace twd3
