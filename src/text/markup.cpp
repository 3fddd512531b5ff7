/*
 * Interprets the text of a scenario, byte by byte, from the lexer's position. Plain glyphs are
 * drawn in a loop, while a markup character is handled once and hands control back. Flow::Continue
 * lets the run go on; Flow::End stops it, either after a reported error or because a wait was put
 * into execState. A wait leaves the lexer behind its own markup, so the next run starts with what
 * follows.
 */
#include "text/markup.h"

#include <cstdlib>
#include <string>

#include "app/engine_window.h"
#include "media/music.h"
#include "text/glyph_output.h"
#include "text/message_page.h"
#include "text/wait_cursor.h"

namespace twd3 {
namespace {

// The pause after a glyph, measured from the start of its step.
void GlyphPause(EngineWindow& w, uint32_t stepStart) {
  if (w.script.skipMode || w.text.glyphDelay <= 0 || w.host.ShiftHeld()) return;
  // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10 is
  // 32 ms. With a delay of 50 and 20 already spent, the sleep is 30.
  const uint32_t elapsed = w.host.NowMs() - stepStart;
  const uint32_t delay = static_cast<uint32_t>(w.text.glyphDelay);
  if (elapsed < delay) w.host.Sleep(delay - elapsed);
}

// Does not wait itself: it records the length and kind of the wait and ends the run. Zero and
// negative lengths become one tick.
Flow TimedWait(EngineWindow& w, bool skippable) {
  int32_t ticks = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  w.script.delayTicks = ticks < 1 ? 1 : ticks;
  w.script.delaySkippable = skippable;
  w.script.execState = ExecState::DelayWait;
  return Flow::End;
}

Flow Percent(EngineWindow& w) {
  Lexer& lx = w.lexer;
  lx.Advance();
  switch (lx.Peek()) {
    case 'S':
      lx.Advance();
      w.text.glyphDelay = lx.ReadNumber();
      return Flow::Continue;
    case 'P':
      lx.Advance();
      w.text.fontWeight = lx.ReadNumber();
      return Flow::Continue;
    case 'D':
      lx.Advance();
      return TimedWait(w, true);
    case 'W':
      lx.Advance();
      return TimedWait(w, false);
    default:
      w.ScenarioError(Message(
          "特殊表示文字%のあとにはS（スピード）かD（ディレイ）かP（ピッチ）を指定してください"));
      return Flow::End;
  }
}

constexpr size_t kMaxColourBytes = 511;

Flow Colour(EngineWindow& w) {
  Lexer& lx = w.lexer;
  lx.Advance();
  std::string digits;
  while (lx.Peek() != ']') {
    // The end of the scenario must be caught here, since an unclosed bracket would otherwise send
    // the loop past it.
    if (lx.Peek() == 0) {
      w.ScenarioError(Message("色指定の[の閉じ括弧]がありません"));
      return Flow::End;
    }
    // The colour field holds 511 bytes; what lies beyond them is passed over.
    if (digits.size() < kMaxColourBytes) digits.push_back(static_cast<char>(lx.Peek()));
    lx.Advance();
  }
  lx.Advance();
  // Reading stops at the first character that is no digit, so "[7x]" selects 7, and an empty "[]"
  // gives 0.
  long n = std::strtol(digits.c_str(), nullptr, 10);
  if (n < 0 || n > 19) {
    w.ScenarioError(Message("色指定は０から１９までです"));
    return Flow::End;
  }
  w.text.textColour = PaletteIndex(static_cast<uint32_t>(n));
  return Flow::Continue;
}

Flow VariableValue(EngineWindow& w, uint32_t stepStart) {
  Lexer& lx = w.lexer;
  // The "$" has not been skipped, unlike the other markup characters: ReadNumber takes it as part
  // of the value.
  int32_t value = lx.ReadNumber();
  if (w.script.failed) return Flow::End;
  // Without a width after a comma the number is written unpadded.
  int32_t width = -1;
  if (lx.Peek() == ',') {
    lx.SkipParamSeparators();
    width = lx.ReadNumber();
    if (w.script.failed) return Flow::End;
  }
  std::string digits = FormatNumberWide(value, width);
  for (size_t i = 0; i < digits.size(); i += 2) {
    if (!DrawGlyphs(w, digits.substr(i, 2), w.text.textColour, true)) return Flow::End;
    // All digits share one stepStart, so the pause is counted once for the whole number: after the
    // first digit's sleep the delay has mostly run out for the rest.
    GlyphPause(w, stepStart);
  }
  return Flow::Continue;
}

Flow Sound(EngineWindow& w) {
  Lexer& lx = w.lexer;
  lx.Advance();
  const uint8_t letter = lx.Peek();
  if (letter == 'C') {
    lx.Advance();
    // A failed read skips the playback call, and the check at the end of the function then ends
    // the run.
    int32_t track = lx.ReadNumber();
    if (!w.script.failed) TextEscapeCd(w, track);
  } else if (letter == 'M' || letter == 'W') {
    lx.Advance();
    if (lx.Peek() != '"') {
      w.ScenarioError(Message("特殊表示文字!W !Mの次は必ず\"で無くては行けません"));
      return Flow::End;
    }
    std::string name = lx.ReadString();
    if (w.script.failed) return Flow::End;
    if (letter == 'M') {
      TextEscapeMidi(w, name);
    } else {
      TextEscapeWave(w, name);
    }
  } else if (letter == 'S') {
    lx.Advance();
    TextEscapeStop(w);
  } else {
    w.ScenarioError(Message("特殊文字（音楽効果）!のあとはWかMかCかSでなければいけません"));
    return Flow::End;
  }
  return w.script.failed ? Flow::End : Flow::Continue;
}

}  // namespace

// Returns after each piece of markup but loops over plain glyphs, so a stretch of ordinary text is
// drawn within one call.
Flow RunText(EngineWindow& w) {
  Lexer& lx = w.lexer;
  for (;;) {
    // Taken before the glyph is drawn, so the time spent painting counts towards its pause.
    const uint32_t stepStart = w.host.NowMs();
    const uint8_t b = lx.Peek();
    switch (b) {
      case 0:
        return Flow::Continue;  // the dispatch reports the end of the scenario
      case '\n':
        // The row is opened before the LF is consumed, so if that fails the lexer still stands on
        // the LF.
        if (!NewRow(w)) return Flow::End;
        lx.Advance();
        return Flow::Continue;
      case '!':
        return Sound(w);
      case '$':
        return VariableValue(w, stepStart);
      case '%':
        return Percent(w);
      case '[':
        return Colour(w);
      case '/':
        lx.Advance();
        if (lx.Peek() != '\n') {
          w.ScenarioError(Message("表示文中の/のあとは必ず改行でなくては行けません"));
          return Flow::End;
        }
        // Swallows the LF without opening a row, so the text of the next source line continues on
        // the same row.
        lx.Advance();
        return Flow::Continue;
      case '@':
        // Input readiness is cleared at the start of every run, so a wait for a click has to set
        // it again.
        w.script.inputReady = true;
        w.script.execState = ExecState::ClickWait;
        ShowWaitCursor(w, 0);
        lx.Advance();
        return Flow::End;
      case '\\':
        w.script.inputReady = true;
        w.script.execState = ExecState::PageWait;
        ShowWaitCursor(w, 1);
        lx.Advance();
        // An LF right behind the page mark is dropped, so the next page does not begin with an
        // empty row. After "@" it is kept and opens a new row as usual.
        if (lx.Peek() == '\n') lx.Advance();
        return Flow::End;
      default: {
        // Two bytes make a cell, whatever they are; a last byte before the end pairs with NUL.
        std::string glyph(1, static_cast<char>(b));
        lx.Advance();
        // The second byte is taken without looking for markup, because a Shift-JIS trail byte may
        // equal one: 0x83 0x5C is a single character, though 0x5C alone is the page mark. A NUL is
        // not consumed, so the next step sees the end.
        if (lx.Peek() != 0) {
          glyph.push_back(static_cast<char>(lx.Peek()));
          lx.Advance();
        }
        if (!DrawGlyphs(w, glyph, w.text.textColour, true)) return Flow::End;
        GlyphPause(w, stepStart);
        break;
      }
    }
  }
}

}  // namespace twd3
