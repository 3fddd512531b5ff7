#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace twd3 {

class Engine;

// The text drawn since the last text event, gathered only while a host listens (Host::Text()).
struct TextEventState {
  std::string pending;    // Shift_JIS, "\n" between rows
  std::string drawn;      // the same as its cells show it, UTF-8
  int64_t firstPos = -1;  // buffer position of its first glyph
  std::string caption;    // the last caption sent (Shift_JIS); a restart sets it again
  // While a translation is shown: the same text as shown (UTF-8); `pending` then holds the
  // original's.
  std::string shown;
  bool translated = false;
};

// Scenario text as it is drawn: glyphs (a variable's digits as drawn) and line ends.
void NoteTextGlyphs(Engine& e, std::string_view sjis, int64_t pos);
void NoteTextLineEnd(Engine& e);
// A translated run drawn in place of the original's words (UTF-8 and Shift_JIS).
void NoteTranslatedRun(Engine& e, const std::string& utf8, const std::string& originalSjis,
                       int64_t pos);
// The text stops for the player: sends what was gathered as one text event, if any.
void SendPendingText(Engine& e);
// The options on screen; the one the player took.
void SendChoices(Engine& e);
void SendChosen(Engine& e, int index);
// A box or a question; the text before it comes first. Then a question's answer.
void SendBox(Engine& e, const std::string& sjis);
void SendAnswer(Engine& e, bool yes);
void SendCaption(Engine& e, const std::string& sjis);
void SendMenuRows(Engine& e, const std::string* sjisRows, int count);
void SendAdvanced(Engine& e);
// The option or slot row the highlight moved to (Shift_JIS); the player asked for the page again.
void SendHighlighted(Engine& e, const std::string& sjis);
void SendRepeat(Engine& e);
void SendPageTurned(Engine& e);
// A host still reads aloud what it was sent.
bool TextStillSpeaking(Engine& e);

}  // namespace twd3
