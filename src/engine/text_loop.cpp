#include "engine/text_loop.h"

#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine/file_names.h"
#include "engine/message_page.h"
#include "engine/music.h"
#include "engine/text_events.h"
#include "engine/text_output.h"
#include "engine/translation.h"
#include "engine/wait_cursor.h"
#include "formats/sjis.h"
#include "script/params.h"
#include "text/latin_layout.h"
#include "text/wide_number.h"

namespace twd3 {
namespace {

// The pause after a glyph, measured from the start of its step.
void GlyphPause(Engine& e, uint32_t stepStart) {
  if (e.script.skipMode || e.text.glyphDelay <= 0 || e.window.ShiftHeld() || e.window.CtrlHeld() ||
      e.windowState.padFastForward) {
    return;
  }
  const uint32_t delay =
      static_cast<uint32_t>(ScaledGlyphDelay(e.text.glyphDelay, e.host.Settings().textSpeed));
  if (delay == 0) return;
  const uint32_t elapsed = e.clock.NowMs() - stepStart;
  if (elapsed < delay) e.clock.Sleep(delay - elapsed);
}

Flow TimedWait(Engine& e, bool skippable) {
  TWD3_READ(ticks, ReadNumberParam(e.lexer));
  e.script.delayTicks = ticks < 1 ? 1 : ticks;
  e.script.delaySkippable = skippable;
  e.script.execState = ExecState::DelayWait;
  return Flow::kEnd;
}

Flow Percent(Engine& e) {
  Lexer& lx = e.lexer;
  lx.Advance();
  // A bad number after S or P still sets 0: the dispatch stops the run after the text.
  switch (lx.Peek()) {
    case 'S':
      lx.Advance();
      e.text.glyphDelay = lx.ReadNumber();
      return Flow::kContinue;
    case 'P':
      lx.Advance();
      e.text.fontWeight = lx.ReadNumber();
      return Flow::kContinue;
    case 'D':
      lx.Advance();
      return TimedWait(e, true);
    case 'W':
      lx.Advance();
      return TimedWait(e, false);
    default:
      e.ScenarioError(Message(
          "特殊表示文字%のあとにはS（スピード）かD（ディレイ）かP（ピッチ）を指定してください"));
      return Flow::kEnd;
  }
}

constexpr size_t kMaxColourBytes = 511;

Flow Colour(Engine& e) {
  Lexer& lx = e.lexer;
  lx.Advance();
  std::string digits;
  while (lx.Peek() != ']') {
    if (lx.Peek() == 0) {
      e.ScenarioError(Message("色指定の[の閉じ括弧]がありません"));
      return Flow::kEnd;
    }
    // The colour field holds 511 bytes; what lies beyond them is passed over.
    if (digits.size() < kMaxColourBytes) digits.push_back(static_cast<char>(lx.Peek()));
    lx.Advance();
  }
  lx.Advance();
  long n = std::strtol(digits.c_str(), nullptr, 10);
  if (n < 0 || n > 19) {
    e.ScenarioError(Message("色指定は０から１９までです"));
    return Flow::kEnd;
  }
  e.text.textColour = PaletteIndex(static_cast<uint32_t>(n));
  return Flow::kContinue;
}

bool IsMarkup(uint8_t b) {
  return b == '!' || b == '$' || b == '%' || b == '/' || b == '@' || b == '[' || b == '\\';
}

// A word of Latin text from readPos on, as written: up to a blank, a line end, a markup sequence
// or a full-width character.
std::string LatinWordAhead(const Lexer& lx) {
  std::string word;
  for (int i = 0; word.size() < Lexer::kMaxToken; ++i) {
    const uint8_t b = lx.PeekAt(i);
    if (b == 0 || b == '\n' || LexicalRules::IsBlank(b) || IsMarkup(b) || IsSjisLead(b)) break;
    word.push_back(static_cast<char>(lx.PeekWrittenAt(i)));
  }
  return word;
}

// One single-byte character of Latin text, or the full-width one there.
Flow LatinGlyph(Engine& e, uint32_t stepStart) {
  Lexer& lx = e.lexer;
  const bool pageStart = e.text.textCol == 0 && e.text.textRow == 0;
  std::string glyph(1, static_cast<char>(lx.PeekWritten()));
  const bool wide = IsSjisLead(lx.Peek());
  if (!wide && glyph[0] != ' ' && !CurrentLatinPen(e.text).inWord &&
      !BeginLatinWord(e, LatinWordAhead(lx))) {
    return Flow::kEnd;
  }
  lx.Advance();
  if (wide && lx.Peek() != 0) {
    glyph.push_back(static_cast<char>(lx.PeekWritten()));
    lx.Advance();
  }
  if (pageStart) e.script.pageStartPos = lx.MarkPos();
  NoteTextGlyphs(e, glyph, lx.MarkPos());
  const bool drawn =
      wide ? DrawGridGlyph(e, glyph, e.text.textColour, true)
           : DrawLatinGlyph(e, static_cast<uint8_t>(glyph[0]), e.text.textColour, true);
  if (!drawn) return Flow::kEnd;
  ++e.reading.glyphsSinceWait;
  GlyphPause(e, stepStart);
  return Flow::kContinue;
}

// A variable's value in Latin text: half-width digits, a word of their own.
Flow LatinNumber(Engine& e, const std::string& wide, int64_t at, uint32_t stepStart) {
  std::string digits;
  for (size_t i = 0; i + 1 < wide.size(); i += 2) {
    const uint8_t trail = static_cast<uint8_t>(wide[i + 1]);
    digits.push_back(trail == 0x40 ? ' ' : static_cast<char>('0' + (trail - 0x4F)));
  }
  // In a Latin translation of a game on the grid, the original's value is the wide one.
  if (e.translation.latinInk && !e.config.latinText && !e.host.Settings().latinText) {
    NoteTranslatedRun(e, digits, wide, at);
  } else {
    NoteTextGlyphs(e, digits, at);
  }
  for (size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] != ' ' && !CurrentLatinPen(e.text).inWord &&
        !BeginLatinWord(e, std::string_view(digits).substr(i, digits.find(' ', i) - i))) {
      return Flow::kEnd;
    }
    if (!DrawLatinGlyph(e, static_cast<uint8_t>(digits[i]), e.text.textColour, true)) {
      return Flow::kEnd;
    }
    ++e.reading.glyphsSinceWait;
    GlyphPause(e, stepStart);
  }
  return Flow::kContinue;
}

Flow VariableValue(Engine& e, uint32_t stepStart) {
  Lexer& lx = e.lexer;
  const int64_t at = lx.MarkPos();
  TWD3_READ(value, ReadNumberParam(lx));
  int32_t width = -1;
  if (lx.Peek() == ',') {
    lx.SkipParamSeparators();
    TWD3_READ(given, ReadNumberParam(lx));
    width = given;
  }
  std::string digits = FormatNumberWide(value, width);
  if (e.LatinText()) return LatinNumber(e, digits, at, stepStart);
  NoteTextGlyphs(e, digits, at);
  for (size_t i = 0; i < digits.size(); i += 2) {
    if (!DrawGlyphs(e, digits.substr(i, 2), e.text.textColour, true)) return Flow::kEnd;
    ++e.reading.glyphsSinceWait;
    GlyphPause(e, stepStart);
  }
  return Flow::kContinue;
}

// In Latin text a blank right after a markup sequence is the text's own space, not one the
// dispatch skips: "$GOLD coins" keeps its space.
bool BlankGoesOn(Engine& e) {
  // A translation shown brings the spaces of its own text.
  return e.LatinText() && !TranslationShown(e) && !e.Failed() &&
         LexicalRules::IsBlank(e.lexer.Peek());
}

Flow Sound(Engine& e) {
  Lexer& lx = e.lexer;
  lx.Advance();
  const uint8_t letter = lx.Peek();
  if (letter == 'C') {
    lx.Advance();
    TWD3_READ(track, ReadNumberParam(lx));
    TextEscapeCd(e, track);
  } else if (letter == 'M' || letter == 'W') {
    lx.Advance();
    if (lx.Peek() != '"') {
      e.ScenarioError(Message("特殊表示文字!W !Mの次は必ず\"で無くては行けません"));
      return Flow::kEnd;
    }
    TWD3_READ(name, ReadStringParam(lx));
    CheckMediaFile(e, lx.MarkPos(), name, letter == 'M' ? "MIDI file" : "sound");
    if (letter == 'M') {
      TextEscapeMidi(e, name);
    } else {
      TextEscapeWave(e, name);
    }
  } else if (letter == 'S') {
    lx.Advance();
    TextEscapeStop(e);
  } else {
    e.ScenarioError(Message("特殊文字（音楽効果）!のあとはWかMかCかSでなければいけません"));
    return Flow::kEnd;
  }
  // A sound escape may report an error of its own.
  return e.Failed() ? Flow::kEnd : Flow::kContinue;
}

// The cell after this one is still on the page.
bool CellFits(const TextState& t) {
  return int64_t{t.textCol} + 1 < t.textCols || int64_t{t.textRow} + 1 < t.textRows;
}

// Whether the page has no row after the current one.
bool LastRow(const TextState& t) {
  return int64_t{t.textRow} + 1 >= t.textRows;
}

// A translated run on the grid, two single-byte characters to a cell as in the original.
// False when an error ended the game; `cut` when the page could hold no more.
bool DrawGridRun(Engine& e, const std::string& sjis, int32_t at, bool& cut) {
  for (size_t i = 0; i < sjis.size() && !cut;) {
    const uint32_t stepStart = e.clock.NowMs();
    if (sjis[i] == '\n') {
      ++i;
      if (LastRow(e.text)) {
        cut = true;
      } else if (!NewRow(e)) {
        return false;
      }
      continue;
    }
    std::string glyph(1, sjis[i++]);
    if (IsSjisLead(static_cast<uint8_t>(glyph[0])) || (i < sjis.size() && sjis[i] != '\n' &&
                                                      !IsSjisLead(static_cast<uint8_t>(sjis[i])))) {
      if (i < sjis.size()) glyph.push_back(sjis[i++]);
    }
    if (glyph.size() == 1) glyph.push_back(' ');
    if (e.text.textCol == 0 && e.text.textRow == 0) e.script.pageStartPos = at;
    if (!CellFits(e.text)) {
      cut = true;
      break;
    }
    if (!DrawGlyphs(e, glyph, e.text.textColour, true)) return false;
    ++e.reading.glyphsSinceWait;
    GlyphPause(e, stepStart);
  }
  return true;
}

// A translated run in the Latin text mode: letters by their own widths, words wrapped whole at
// spaces, a full-width character in the next whole cell.
bool DrawLatinRun(Engine& e, const std::string& sjis, int32_t at, bool& cut) {
  TextState& t = e.text;
  for (size_t i = 0; i < sjis.size() && !cut;) {
    const uint32_t stepStart = e.clock.NowMs();
    const uint8_t b = static_cast<uint8_t>(sjis[i]);
    if (b == '\n') {
      ++i;
      if (LastRow(t)) {
        cut = true;
      } else if (!NewRow(e)) {
        return false;
      }
      continue;
    }
    if (t.textCol == 0 && t.textRow == 0) e.script.pageStartPos = at;
    const LatinPen pen = CurrentLatinPen(t);
    if (IsSjisLead(b)) {
      const bool pastRow = int64_t{t.textCol} >= t.textCols && pen.StandsAt(t.textCol, t.textRow);
      if ((pastRow && LastRow(t)) || (!pastRow && !CellFits(t))) {
        cut = true;
        break;
      }
      if (!DrawGridGlyph(e, std::string_view(sjis).substr(i, 2), t.textColour, true)) return false;
      i += 2;
    } else if (b == ' ') {
      // A space that would begin a row past the page is no more than the row's end.
      ++i;
      if (!LatinFits(t, pen, LatinWidth(e, " ", pen.previous)) && LastRow(t)) continue;
      // A space takes its pause, as in the game's own Latin text.
      if (!DrawLatinGlyph(e, b, t.textColour, true)) return false;
    } else {
      if (!pen.inWord) {
        size_t end = i;
        while (end < sjis.size() && sjis[end] != ' ' && sjis[end] != '\n' &&
               !IsSjisLead(static_cast<uint8_t>(sjis[end]))) {
          ++end;
        }
        const std::string_view word = std::string_view(sjis).substr(i, end - i);
        if (!LatinFits(t, pen, LatinWidth(e, word, pen.previous)) && LastRow(t)) {
          cut = true;
          break;
        }
        if (!BeginLatinWord(e, word)) return false;
      }
      // A word longer than the row breaks where it reaches the row's end.
      const LatinPen inWord = CurrentLatinPen(t);
      if (!LatinFits(t, inWord, LatinWidth(e, sjis.substr(i, 1), inWord.previous)) && LastRow(t)) {
        cut = true;
        break;
      }
      if (!DrawLatinGlyph(e, b, t.textColour, true)) return false;
      ++i;
    }
    ++e.reading.glyphsSinceWait;
    GlyphPause(e, stepStart);
  }
  return true;
}

// The translation says once where its page does not fit: the rest is left out, for a
// translation never ends the game.
void TellCut(Engine& e, int32_t at) {
  if (e.translation.told.insert(-1 - at).second) {
    e.Warning(at, "the translation of this text does not fit the page: the rest is left out",
              {"twd3-check --translation " + e.translation.name + " finds the pages that overflow"});
  }
}

// A translated run drawn glyph by glyph as the original's would be: on the grid, or for a
// language of Latin letters in the Latin text mode.
Flow DrawTranslatedRun(Engine& e, const TranslatedRun& run, int32_t at) {
  NoteTranslatedRun(e, *run.text, run.original, at);
  const std::string sjis = Utf8ToSjis(*run.text);
  bool cut = false;
  LatinInk ink(e.translation, e.translation.latin);
  const bool drawn =
      e.LatinText() ? DrawLatinRun(e, sjis, at, cut) : DrawGridRun(e, sjis, at, cut);
  if (!drawn) return Flow::kEnd;
  if (cut) TellCut(e, at);
  e.lexer.SetPos(run.end);
  return Flow::kContinue;
}

}  // namespace

Flow RunText(Engine& e) {
  Lexer& lx = e.lexer;
  int32_t drawnAt = -1;
  for (;;) {
    const uint32_t stepStart = e.clock.NowMs();
    if (e.translation.planned && lx.Pos() != drawnAt) {
      TranslatedRun run;
      const int32_t at = lx.Pos();
      if (TranslatedRunAt(e, at, run)) {
        lx.Mark();
        if (DrawTranslatedRun(e, run, at) == Flow::kEnd || e.Failed()) return Flow::kEnd;
        // Where the original run was empty the markup after it comes next, once.
        drawnAt = lx.Pos();
        continue;
      }
    }
    const uint8_t b = lx.Peek();
    lx.Mark();
    switch (b) {
      case 0:
        return Flow::kContinue;  // the dispatch reports the end of the scenario
      case '\n':
        NoteTextLineEnd(e);
        // A translation that took more rows than the original leaves the game's own line end
        // no room: the page goes on in its last row.
        if (TranslationShown(e) && LastRow(e.text)) {
          TellCut(e, lx.Pos());
        } else if (!NewRow(e)) {
          return Flow::kEnd;
        }
        lx.Advance();
        return Flow::kContinue;
      case '!':
        if (Sound(e) == Flow::kEnd) return Flow::kEnd;
        if (!BlankGoesOn(e)) return Flow::kContinue;
        break;
      case '$': {
        // A value in a Latin translation's text is drawn as the words around it are; the
        // blank after it is still the game's own.
        LatinInk ink(e.translation, LatinTranslationAt(e, lx.Pos()));
        if (VariableValue(e, stepStart) == Flow::kEnd) return Flow::kEnd;
      }
        if (!BlankGoesOn(e)) return Flow::kContinue;
        break;
      case '%': {
        const uint8_t letter = lx.PeekAt(1);
        if (Percent(e) == Flow::kEnd) return Flow::kEnd;
        // A wait ends the run; speed and weight go on like the other markup.
        if ((letter != 'S' && letter != 'P') || !BlankGoesOn(e)) return Flow::kContinue;
        break;
      }
      case '[':
        if (Colour(e) == Flow::kEnd) return Flow::kEnd;
        if (!BlankGoesOn(e)) return Flow::kContinue;
        break;
      case '/':
        lx.Advance();
        if (lx.Peek() != '\n') {
          e.ScenarioError(Message("表示文中の/のあとは必ず改行でなくては行けません"));
          return Flow::kEnd;
        }
        lx.Advance();
        return Flow::kContinue;
      case '@':
        SendPendingText(e);
        e.script.inputReady = true;
        e.script.execState = ExecState::ClickWait;
        e.reading.waitStartMs = e.clock.NowMs();
        e.reading.waitPos = lx.MarkPos();
        ReachedTextWait(e);
        ShowWaitCursor(e, 0);
        lx.Advance();
        if (lx.Peek() == '\n' && int64_t{e.text.textRow} + 1 >= e.text.textRows) {
          e.Warning(lx.MarkPos(),
                    "the line end after this click wait will overflow the page (" +
                        std::to_string(e.text.textRows) + " rows)",
                    {"end the page with \\ (a page wait) or TEXT CLEAR instead"});
        }
        return Flow::kEnd;
      case '\\':
        SendPendingText(e);
        e.script.inputReady = true;
        e.script.execState = ExecState::PageWait;
        e.reading.waitStartMs = e.clock.NowMs();
        e.reading.waitPos = lx.MarkPos();
        ReachedTextWait(e);
        ShowWaitCursor(e, 1);
        lx.Advance();
        if (lx.Peek() == '\n') lx.Advance();
        return Flow::kEnd;
      default: {
        if (e.LatinText()) {
          if (LatinGlyph(e, stepStart) == Flow::kEnd) return Flow::kEnd;
          break;
        }
        // Two bytes make a cell, whatever they are; a last byte before the end pairs with NUL.
        std::string glyph(1, static_cast<char>(b));
        lx.Advance();
        if (lx.Peek() != 0) {
          glyph.push_back(static_cast<char>(lx.Peek()));
          lx.Advance();
        }
        if (e.text.textCol == 0 && e.text.textRow == 0) e.script.pageStartPos = lx.MarkPos();
        NoteTextGlyphs(e, glyph, lx.MarkPos());
        if (!DrawGlyphs(e, glyph, e.text.textColour, true)) return Flow::kEnd;
        ++e.reading.glyphsSinceWait;
        GlyphPause(e, stepStart);
        break;
      }
    }
  }
}

}  // namespace twd3
