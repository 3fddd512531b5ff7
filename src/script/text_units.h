#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/scenario_buffer.h"

namespace twd3 {

class SourceTexts;

// What a translator translates: a text unit (the text up to its wait), an option of SELECT, the
// window's CAPTION, the glyph of WRITE.
enum class UnitKind { kText, kOption, kCaption, kWrite };

// A stretch of a text unit between two markup sequences, drawn as one: a translation replaces
// it whole, line ends and all. [begin, end) in the buffer; begin == end where the original has
// no glyph between the two (the translation may still have words there).
struct TextRun {
  int32_t begin = 0;
  int32_t end = 0;
};

struct TextUnit {
  UnitKind kind = UnitKind::kText;
  // The first byte of the text (a string's opening quote for the other kinds) and the byte
  // after it (after its wait, its last glyph, or the string's closing quote).
  int32_t begin = 0;
  int32_t end = 0;
  // Where it stands, stable when lines are added elsewhere: the file, the label line above it
  // in that file, and the count of units of the same text before it under that label ("0.txt
  // *START", "0.txt *START #2").
  std::string context;
  // Text units only: the markup that steers the game (waits, sounds, colours, speeds, values),
  // each written as its bytes in upper case without blanks, and the runs around it: always
  // one run more than markup.
  std::vector<std::string> markup;
  std::vector<TextRun> runs;
};

// Every unit of the scenario, in the order of the buffer, read as the interpreter reads it:
// a text unit holds only text, line ends and markup; a command, a label or a comment ends it,
// and so does its click or page wait. Units without a glyph are left out.
std::vector<TextUnit> FindTextUnits(const ScenarioBuffer& buffer);

// The unit's text as Shift_JIS, markup as written, one "\n" between its lines and the blanks
// the interpreter skips at a line's start left out: the text a translation is written for.
// With `texts`, in the author's spelling; without, as the buffer holds it (case-folded).
std::string UnitSource(const ScenarioBuffer& buffer, const TextUnit& unit, SourceTexts* texts);

// Upper-cases single-byte letters outside two-byte characters, as the loader does: what a
// unit's text is matched by.
std::string FoldLikeLoader(std::string_view sjis);

// A translation's text split as a text unit is: its markup (written as TextUnit::markup is)
// and the text around it. "/" before a line end joins two lines; elsewhere it is a slash.
struct SplitTranslation {
  std::vector<std::string> markup;
  std::vector<std::string> runs;  // one more than markup; UTF-8, "\n" for a new row
};
SplitTranslation SplitTranslatedText(std::string_view utf8);

}  // namespace twd3
