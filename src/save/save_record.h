#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_state.h"
#include "script/variables.h"
#include "text/text_state.h"

namespace twd3 {

// Everything a saved game holds, in the order of the record's lines. Names are Shift_JIS bytes;
// the name fields that the record writes as "none" when empty hold the empty text here before
// writing, and after reading whatever token the file held ("none" included) except the MIDI file.
struct SaveRecord {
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
  std::array<Sprite, 10> sprites;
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

}  // namespace twd3
