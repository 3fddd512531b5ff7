#pragma once

#include <string>
#include <vector>

namespace twd3 {

// Whoever hears the words the player reads, as they stop on the screen: the text-out file, the
// loopback socket, the clipboard, speech. All text is UTF-8; the engine calls these from the
// thread that runs the game, and only when a host has one (off by default).
class TextSink {
 public:
  virtual ~TextSink() = default;

  // The text drawn since the previous text event, stopped for the player: line breaks as "\n",
  // no markup. `file` and `line` name the source of its first glyph (empty and 0 when unknown).
  virtual void Text(const std::string& text, const std::string& file, int line) = 0;
  // The same with `at`, a name of that place that lines added above it do not move ("*SEA+3":
  // the third line of statements or text after the label line *SEA), and `drawn`, the text as
  // its cells show it when that is not `text` (an odd half-width character pairs every later
  // byte of its line with the wrong one), else empty; for the sinks that keep them.
  virtual void TextAt(const std::string& text, const std::string& file, int line,
                      const std::string& at, const std::string& drawn) {
    (void)at;
    (void)drawn;
    Text(text, file, line);
  }
  // Translated text shown in place of `original`, the scenario's own words at the same place.
  virtual void TranslatedTextAt(const std::string& text, const std::string& original,
                                const std::string& file, int line, const std::string& at) {
    (void)original;
    TextAt(text, file, line, at, {});
  }
  virtual void Choice(const std::vector<std::string>& options) = 0;
  virtual void Chosen(int index) = 0;
  // A message box or a yes/no question.
  virtual void Box(const std::string& text) = 0;
  // The player's answer to the yes/no question last sent as a box.
  virtual void Answered(bool yes) { (void)yes; }
  virtual void Caption(const std::string& text) = 0;
  // The rows of the slot menu (load or save), as shown.
  virtual void Menu(const std::vector<std::string>& rows) { (void)rows; }
  // The player moved on (a click ended a wait, a new page): whatever is being read out stops.
  virtual void Advanced() {}
  // The option or slot row the player moved the highlight to (keys, the d-pad, the pointer).
  virtual void Highlighted(const std::string& item) { (void)item; }
  // The page was cleared: a new one begins.
  virtual void PageTurned() {}
  // The player asked to hear the page again.
  virtual void Repeat() {}
  // Still reading aloud what was sent: auto mode waits for it. Asked on every tick; never waits.
  virtual bool Speaking() { return false; }
};

}  // namespace twd3
