#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "script/script_state.h"
#include "script/variables.h"
#include "text/text_state.h"

namespace twd3 {

// Everything a saved game holds; VisitFields below gives the order of the record's lines and how
// each is written. Names are Shift_JIS bytes; the name fields that the record writes as "none"
// when empty hold the empty text here before writing, and after reading whatever token the file
// held ("none" included) except the sprite and MIDI files.
struct SaveRecord {
  static constexpr size_t kSprites = 10;

  struct Sprite {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    std::string file;
    bool operator==(const Sprite&) const = default;
  };

  std::string fontFace;
  std::string windowCaption;
  int32_t boldOn = 0;
  int32_t boldShift = 0;
  int32_t windowLeft = 0;
  int32_t windowTop = 0;
  int32_t windowRight = 0;
  int32_t windowBottom = 0;
  int32_t textOriginX = 0;
  int32_t textOriginY = 0;
  int32_t textCols = 0;
  int32_t textRows = 0;
  int32_t glyphWidth = 0;
  int32_t glyphHeight = 0;
  int32_t glyphGapX = 0;
  int32_t glyphGapY = 0;
  uint32_t textColour = 0;
  int32_t fadeOutOn = 0;
  int32_t fadeStepMs = 0;
  int32_t readPos = 0;
  std::array<std::string, 2> cursorFiles;
  std::string backgroundName;
  std::vector<std::string> varNames;
  std::vector<int32_t> varValues;
  std::array<Sprite, kSprites> sprites;
  int32_t mediaMode = 0;
  int32_t currentMedium = 0;
  std::string midiFileName;
  int32_t cdTrack = 0;
  int32_t transparentRed = 0;
  int32_t transparentGreen = 0;
  int32_t transparentBlue = 0;
  std::string bgWaveName;
  int32_t fontWeight = 0;
  int32_t shadeOn = 0;
  int32_t loopMusic = 0;
  int32_t glyphDelay = 0;
  int32_t shadeDX = 0;
  int32_t shadeDY = 0;
  uint32_t shadeColour = 0;
  int32_t tintFilterOn = 0;
  int32_t tintRed = 0;
  int32_t tintGreen = 0;
  int32_t tintBlue = 0;
  std::string archiveFileName;
  std::string archiveDllName;
  int32_t archiveMode = 0;
  int32_t highlightColourIndex = 0;
  int32_t normalColourIndex = 0;
  int32_t emptySlotColourIndex = 0;
  int32_t transRange = 0;
  std::vector<int32_t> gosubStack;

  bool operator==(const SaveRecord&) const = default;
};

// The most each field may hold: what the engine's own commands can put there, so that every
// record the engine writes reads back.
struct RecordLimits {
  static constexpr size_t kFaceBytes = TextState::kMaxFaceBytes;
  static constexpr size_t kCaptionBytes = 255;     // CAPTION and twd3.def cut there
  static constexpr size_t kCursorFileBytes = 511;  // CURSOR takes a whole string literal
  static constexpr size_t kNameBytes = Variables::kMaxNameBytes;  // every other name too
  static constexpr int kVariables = Variables::kMaxCount;
  static constexpr int kReturnStack = ScriptState::kReturnStackSize;
  // Far above the largest record the limits allow (about 290 KB), so a huge file is refused
  // before it is read.
  static constexpr size_t kFileBytes = 1 << 20;
};

// What a "none" token in a name field reads back as.
enum class NoneReadsAs { kNone, kEmpty };

// A field that is a whole line, blanks included.
struct LineField {
  size_t limit;
  // The game's text is recorded up to its first line break; without this a line break in it
  // refuses the save point.
  bool cutAtLineBreak = false;
};

// Every field of a saved game in the order of the record's lines, each with the way it is written:
// the one list that the writer, the reader, the save point and loading all walk, so that a new
// field is added here (and named in SaveRecord and engine/recorded_fields.h). `v` is called once
// per field with that field of each of `r`: one record to write, check or read it, two side by
// side (the game's own fields and a SaveRecord) to copy one into the other. The visitor's calls:
//   Line(LineField, text)            a whole line (the face may hold a blank, the caption be empty)
//   Number(n), Colour(c)             "%d"; a colour is the 32-bit value printed signed
//   Position(pos)                    a number that must lie inside the scenario
//   Token(limit, name)               one token, never empty, written as it is
//   Name(NoneReadsAs, name)          one token, written "none" when empty
//   Variables(tie(names, values))    the count, then each name and value
//   ReturnStack(stack)               the depth, then each position, the bottom of the stack first
template <class V, class... R>
void VisitFields(V& v, R&... r) {
  v.Line(LineField{RecordLimits::kFaceBytes}, r.fontFace...);
  // A caption's line break would refuse every save point.
  v.Line(LineField{RecordLimits::kCaptionBytes, true}, r.windowCaption...);
  v.Number(r.boldOn...);
  v.Number(r.boldShift...);
  v.Number(r.windowLeft...);
  v.Number(r.windowTop...);
  v.Number(r.windowRight...);
  v.Number(r.windowBottom...);
  v.Number(r.textOriginX...);
  v.Number(r.textOriginY...);
  v.Number(r.textCols...);
  v.Number(r.textRows...);
  v.Number(r.glyphWidth...);
  v.Number(r.glyphHeight...);
  v.Number(r.glyphGapX...);
  v.Number(r.glyphGapY...);
  v.Colour(r.textColour...);
  v.Number(r.fadeOutOn...);
  v.Number(r.fadeStepMs...);
  v.Position(r.readPos...);
  v.Token(RecordLimits::kCursorFileBytes, r.cursorFiles[0]...);
  v.Token(RecordLimits::kCursorFileBytes, r.cursorFiles[1]...);
  // "none" there is a black background.
  v.Name(NoneReadsAs::kNone, r.backgroundName...);
  v.Variables(std::tie(r.varNames, r.varValues)...);
  for (size_t i = 0; i < SaveRecord::kSprites; ++i) {
    v.Number(r.sprites[i].left...);
    v.Number(r.sprites[i].top...);
    v.Number(r.sprites[i].right...);
    v.Number(r.sprites[i].bottom...);
    v.Name(NoneReadsAs::kEmpty, r.sprites[i].file...);
  }
  v.Number(r.mediaMode...);
  v.Number(r.currentMedium...);
  v.Name(NoneReadsAs::kEmpty, r.midiFileName...);
  v.Number(r.cdTrack...);
  v.Number(r.transparentRed...);
  v.Number(r.transparentGreen...);
  v.Number(r.transparentBlue...);
  // "none" there is no background wave.
  v.Name(NoneReadsAs::kNone, r.bgWaveName...);
  v.Number(r.fontWeight...);
  v.Number(r.shadeOn...);
  v.Number(r.loopMusic...);
  v.Number(r.glyphDelay...);
  v.Number(r.shadeDX...);
  v.Number(r.shadeDY...);
  v.Colour(r.shadeColour...);
  v.Number(r.tintFilterOn...);
  v.Number(r.tintRed...);
  v.Number(r.tintGreen...);
  v.Number(r.tintBlue...);
  // The archive names become exactly the tokens read, "none" included.
  v.Name(NoneReadsAs::kNone, r.archiveFileName...);
  v.Name(NoneReadsAs::kNone, r.archiveDllName...);
  v.Number(r.archiveMode...);
  v.Number(r.highlightColourIndex...);
  v.Number(r.normalColourIndex...);
  v.Number(r.emptySlotColourIndex...);
  v.Number(r.transRange...);
  v.ReturnStack(r.gosubStack...);
}

// The record's text, LF line ends, appended to `out` after clearing it (its capacity is kept, so
// a record that has not grown costs no allocation). False, with `out` untouched, when a name
// cannot be read back: white space or NUL in a one-token name, an empty cursor file, a line
// break in the face or caption, or a name longer than its limit.
bool FormatSaveRecord(const SaveRecord& record, std::string& out);

// Why a text is not a record.
enum class RecordFault {
  kNone,
  kNotText,           // a NUL byte, or larger than any record
  kCutShort,          // the text ends before the last field
  kLineTooLong,       // the face or caption line exceeds its limit
  kNotANumber,        // a word where a number belongs
  kNameTooLong,       // a name token exceeds its limit
  kTooManyVariables,  // a variable count below 0 or beyond the table
  kStackTooDeep,      // a return stack count below 0 or beyond the stack
  kPositionOutside,   // a read or return position outside the scenario
};

struct RecordParse {
  std::optional<SaveRecord> record;
  RecordFault fault = RecordFault::kNone;
  int line = 0;  // the line (from 1) where the fault was found
};

// Reads a slot file (CR LF or LF line ends) and checks it whole: every count within its table,
// every position inside a scenario of `scenarioBytes` bytes, every name within its limit. The
// fields are read as the layout orders them; after line 2 only white space separates them.
RecordParse ParseSaveRecord(std::string_view text, int64_t scenarioBytes);

// LF becomes CR LF, as a text-mode file stores it.
std::string ToCrLf(std::string_view text);
// CR LF becomes LF again.
std::string FromCrLf(std::string_view text);

}  // namespace twd3
