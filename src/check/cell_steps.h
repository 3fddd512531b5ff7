#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "check/scanner.h"
#include "script/diagnostic.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// The game's two-byte cells against the characters as written. A half-width character takes the
// byte after it into its cell, whatever that byte is, so an odd one puts the later cells of its
// line out of step: halves of two characters drawn as one, markup drawn rather than obeyed, a
// character's second byte obeyed as markup ('@', '[' and '\' are second bytes too), the line end
// drawn and the next line read on as text. Fed by the checker's walk over text in the game's
// reading order; reports each line's first cell out of step once, with what the line then does.
class CellSteps {
 public:
  CellSteps(const ScenarioBuffer& buffer, const Scanner& s, SourceTexts* texts,
            std::vector<Diagnostic>& out)
      : b_(buffer), s_(s), texts_(texts), out_(out) {}

  // The reading dispatches afresh at `pos` and finds text: a character begins there.
  void Text(int64_t pos);
  // The game draws the bytes at `pos` and `pos` + 1 as one cell.
  void Cell(int64_t pos);
  // The game obeys the markup character at `pos`.
  void Markup(int64_t pos);
  // Reports the line still open; at the end of the walk.
  void Flush();

 private:
  struct Effect {
    enum class Kind { kDrawnMarkup, kReadAsMarkup, kLineEnd } kind;
    int64_t pos;
  };
  struct Fault {
    int64_t cell = 0;     // the line's first cell out of step
    int64_t lineEnd = 0;  // the line end of its line (or the scenario's end)
    int64_t from = 0;     // where the text of its line in its run begins
    int64_t to = 0;       // where the cells of that run end
    bool sameRun = true;
    std::vector<Effect> effects;  // the first cell's second byte among them
  };

  uint8_t At(int64_t p) const { return s_.At(p); }
  // The bytes of the character as written at `p`.
  int Length(int64_t p) const;
  // Whether a character as written begins at `pos`; the walk only goes forward.
  bool Boundary(int64_t pos);
  void FlushBefore(int64_t pos);
  void Report(const Fault& f);

  const ScenarioBuffer& b_;
  const Scanner& s_;
  SourceTexts* texts_;
  std::vector<Diagnostic>& out_;
  int64_t written_ = 0;    // where the next character as written begins
  int64_t lineStart_ = 0;  // where the current run's text on its line begins
  std::optional<Fault> open_;
};

}  // namespace twd3
