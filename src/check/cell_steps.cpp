#include "check/cell_steps.h"

#include <algorithm>
#include <string>

#include "check/rules.h"
#include "formats/font.h"
#include "formats/sjis.h"

namespace twd3 {
namespace {

bool IsMarkup(uint8_t b) {
  return b == '!' || b == '$' || b == '%' || b == '/' || b == '@' || b == '[' || b == '\\';
}

std::string Quoted(std::string_view utf8) {
  return "'" + std::string(utf8) + "'";
}

// What is lost when the markup character `m` is drawn as a glyph's second byte.
std::string DrawnMarkup(uint8_t m) {
  std::string lost;
  switch (m) {
    case '@':
      lost = "the game does not wait for a click here";
      break;
    case '\\':
      lost = "the game neither waits nor turns the page here";
      break;
    case '/':
      lost = "the next line does not join this row";
      break;
    case '[':
      lost = "the colour does not change";
      break;
    case '%':
      lost = "no speed, weight or wait is set";
      break;
    case '$':
      lost = "the variable's name is drawn, not its value";
      break;
    default:
      lost = "the music and sound do not change";
      break;
  }
  return "the " + Quoted(std::string(1, static_cast<char>(m))) + " is drawn, not obeyed: " + lost;
}

// What the game does when a character's second byte `m` begins a cell.
std::string ReadAsMarkup(uint8_t m) {
  if (m == '@') return "the game waits for a click here";
  if (m == '\\') return "the game waits and turns the page here";
  return "a colour begins here";
}

}  // namespace

int CellSteps::Length(int64_t p) const {
  const uint8_t next = At(p + 1);
  return IsSjisLead(At(p)) && next != '\n' && next != 0 ? 2 : 1;
}

bool CellSteps::Boundary(int64_t pos) {
  while (written_ < pos) written_ += Length(written_);
  return written_ == pos;
}

void CellSteps::FlushBefore(int64_t pos) {
  if (open_ && pos > open_->lineEnd) Flush();
}

void CellSteps::Flush() {
  if (!open_) return;
  const Fault f = std::move(*open_);
  open_.reset();
  Report(f);
}

void CellSteps::Text(int64_t pos) {
  FlushBefore(pos);
  written_ = lineStart_ = pos;
  if (open_) open_->sameRun = false;
}

void CellSteps::Cell(int64_t pos) {
  FlushBefore(pos);
  if (open_ && open_->sameRun) open_->to = pos + 2;
  const uint8_t second = At(pos + 1);
  if (second == 0) return;
  const bool starts = Boundary(pos);
  if (starts && Length(pos) == 2) return;
  std::optional<Effect> effect;
  if (second == '\n') {
    effect = Effect{Effect::Kind::kLineEnd, pos + 1};
  } else if (IsMarkup(second)) {
    effect = Effect{Effect::Kind::kDrawnMarkup, pos + 1};
  } else if (!starts || !IsSjisLead(second)) {
    // Two half-width characters; or, out of step already, the halves of two characters.
    return;
  }
  if (!open_) {
    open_ = Fault{pos, s_.LineEnd(pos), lineStart_, pos + 2, true, {}};
  }
  if (effect) open_->effects.push_back(*effect);
  // The cells read on into the next line, in step again from its first byte.
  if (second == '\n') lineStart_ = pos + 2;
}

void CellSteps::Markup(int64_t pos) {
  FlushBefore(pos);
  if (!open_) return;
  if (open_->sameRun) open_->to = pos;
  if (!Boundary(pos)) open_->effects.push_back({Effect::Kind::kReadAsMarkup, pos});
}

void CellSteps::Report(const Fault& f) {
  auto note = [&](int64_t pos, std::string message) {
    return DiagnosticAt(b_, texts_, pos, Diagnostic::Severity::kNote, std::move(message));
  };
  auto spelled = [&](int64_t from, int64_t to) {
    return SjisToUtf8(OriginalSpelling(b_, texts_, from, static_cast<size_t>(to - from)));
  };
  auto markup = [&](int64_t pos) { return Quoted(std::string(1, static_cast<char>(At(pos)))); };

  // The line from where its text began in the run, as drawn and as written.
  const int64_t to = std::min(f.to, f.lineEnd);
  std::string drawn;
  for (int64_t c = f.from; c < to; c += 2) drawn += CellText(At(c), At(c + 1));
  int64_t writtenEnd = f.from;
  while (writtenEnd < to) writtenEnd += Length(writtenEnd);
  writtenEnd = std::min(writtenEnd, f.lineEnd);
  const bool garbled = drawn != SjisToUtf8(s_.Text(f.from, writtenEnd));
  const std::string drawnClause = "the game draws " + Quoted(drawn) + " where " +
                                  Quoted(spelled(f.from, writtenEnd)) + " is written";

  std::vector<Diagnostic> notes;
  bool lineEndDrawn = false;
  bool statementDrawn = false;
  // A line end drawn as text: the next line goes on in the same row, and a statement there is
  // drawn as text too. Returns whether there is one.
  auto drawnLineEnd = [&](int64_t lf, bool noted) {
    lineEndDrawn = true;
    if (noted)
      notes.push_back(note(lf,
                           "the line end is drawn too, so the next line continues "
                           "on the same row"));
    const int64_t q = s_.SkipBlanks(lf + 1);
    const uint8_t first = At(q);
    if (!((first >= 'A' && first <= 'Z') || first == '*' || first == ';')) return false;
    std::string word;
    for (int64_t r = q; !Scanner::IsSeparator(At(r)) && word.size() < 32; ++r) {
      word.push_back(static_cast<char>(At(r)));
    }
    statementDrawn = true;
    notes.push_back(note(q, "this line is drawn as text: " + Quoted(SjisToUtf8(word))));
    return true;
  };

  std::string message =
      "this half-width " + Quoted(spelled(f.cell, f.cell + 1)) + " makes one cell with ";
  size_t effect = 0;
  if (f.effects.empty() || f.effects.front().pos != f.cell + 1) {
    message += "the first byte of " + Quoted(spelled(f.cell + 1, f.cell + 3)) +
               ", so the cells after it are out of step: " + drawnClause;
  } else {
    const Effect& first = f.effects[effect++];
    if (garbled) notes.push_back(note(f.cell, drawnClause));
    if (first.kind == Effect::Kind::kLineEnd) {
      message += "the line end, so ";
      message += drawnLineEnd(first.pos, false)
                     ? "the line end is drawn as text and the next line is not read as a statement"
                     : "the next line continues on the same row";
    } else {
      message += "the " + markup(first.pos) + " after it, so " + DrawnMarkup(At(first.pos));
    }
  }
  for (; effect < f.effects.size(); ++effect) {
    const Effect& e = f.effects[effect];
    if (e.kind == Effect::Kind::kDrawnMarkup) {
      notes.push_back(note(e.pos, DrawnMarkup(At(e.pos))));
    } else if (e.kind == Effect::Kind::kReadAsMarkup) {
      notes.push_back(note(e.pos - 1, "the second byte of " +
                                          Quoted(spelled(e.pos - 1, e.pos + 1)) + " is read as " +
                                          markup(e.pos) + ": " + ReadAsMarkup(At(e.pos))));
    } else {
      drawnLineEnd(e.pos, true);
    }
  }
  notes.push_back(note(f.cell, "write a full-width character here, or a second half-width one"));

  const Rule& rule = statementDrawn ? RuleNamed("swallowed-statement")
                     : lineEndDrawn ? RuleNamed("swallowed-line-end")
                                    : RuleNamed("half-width-out-of-step");
  Diagnostic d = DiagnosticAt(b_, texts_, f.cell, rule.severity, std::move(message));
  d.notes = std::move(notes);
  out_.push_back(std::move(Tag(d, rule)));
}

}  // namespace twd3
