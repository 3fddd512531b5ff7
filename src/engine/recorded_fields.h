#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "save/save_record.h"

namespace twd3 {

// The return stack as the game holds it: a fixed array and its depth.
struct ReturnStackFields {
  std::array<int32_t, ScriptState::kReturnStackSize>& entries;
  int32_t& depth;
};

// The game's own fields under the names of SaveRecord's, so that VisitFields can walk them side
// by side with a record: the save point copies them into it, loading copies a record back.
struct RecordedFields {
  explicit RecordedFields(Engine& engine) : e(engine) {}

  Engine& e;
  std::string& fontFace = e.text.fontFace;
  std::string& windowCaption = e.config.windowCaption;
  int32_t& boldOn = e.text.boldOn;
  int32_t& boldShift = e.text.boldShift;
  int32_t& windowLeft = e.text.textWindow.left;
  int32_t& windowTop = e.text.textWindow.top;
  int32_t& windowRight = e.text.textWindow.right;
  int32_t& windowBottom = e.text.textWindow.bottom;
  int32_t& textOriginX = e.text.textOriginX;
  int32_t& textOriginY = e.text.textOriginY;
  int32_t& textCols = e.text.textCols;
  int32_t& textRows = e.text.textRows;
  int32_t& glyphWidth = e.text.glyphWidth;
  int32_t& glyphHeight = e.text.glyphHeight;
  int32_t& glyphGapX = e.text.glyphGapX;
  int32_t& glyphGapY = e.text.glyphGapY;
  uint32_t& textColour = e.text.textColour;
  int32_t& fadeOutOn = e.media.fadeOutOn;
  int32_t& fadeStepMs = e.media.fadeStepMs;
  int32_t& readPos = e.script.readPos;
  std::array<std::string, 2>& cursorFiles = e.cursor.cursorFiles;
  std::string& backgroundName = e.pictures.backgroundName;
  std::vector<std::string>& varNames = e.variables.names;
  std::vector<int32_t>& varValues = e.variables.values;
  std::array<SpriteSlot, SaveRecord::kSprites>& sprites = e.pictures.sprites;
  int32_t& mediaMode = e.media.mediaMode;
  int32_t& currentMedium = e.media.currentMedium;
  std::string& midiFileName = e.media.midiFileName;
  int32_t& cdTrack = e.media.cdTrack;
  int32_t& transparentRed = e.surfaces.transparentRed;
  int32_t& transparentGreen = e.surfaces.transparentGreen;
  int32_t& transparentBlue = e.surfaces.transparentBlue;
  std::string& bgWaveName = e.media.bgWaveName;
  int32_t& fontWeight = e.text.fontWeight;
  int32_t& shadeOn = e.text.shadeOn;
  int32_t& loopMusic = e.media.loopMusic;
  int32_t& glyphDelay = e.text.glyphDelay;
  int32_t& shadeDX = e.text.shadeDX;
  int32_t& shadeDY = e.text.shadeDY;
  uint32_t& shadeColour = e.text.shadeColour;
  int32_t& tintFilterOn = e.pictures.tintFilterOn;
  int32_t& tintRed = e.pictures.tintRed;
  int32_t& tintGreen = e.pictures.tintGreen;
  int32_t& tintBlue = e.pictures.tintBlue;
  std::string& archiveFileName = e.pictures.archiveFileName;
  std::string& archiveDllName = e.config.archiveDllName;
  int32_t& archiveMode = e.pictures.archiveMode;
  int32_t& highlightColourIndex = e.text.highlightColourIndex;
  int32_t& normalColourIndex = e.text.normalColourIndex;
  int32_t& emptySlotColourIndex = e.text.emptySlotColourIndex;
  int32_t& transRange = e.surfaces.transRange;
  ReturnStackFields gosubStack{e.script.gosubStack, e.script.gosubDepth};
};

// Copies every field of one side into the other, either way; assigning into kept fields reuses
// their storage, so a copy into a record that has not grown allocates nothing.
class FieldCopy {
 public:
  template <class From, class To>
  void Line(LineField field, const From& from, To& to) {
    if (field.cutAtLineBreak) {
      to.assign(from, 0, from.find('\n'));
    } else {
      to = from;
    }
  }
  template <class From, class To>
  void Number(const From& from, To& to) {
    to = from;
  }
  template <class From, class To>
  void Colour(const From& from, To& to) {
    to = from;
  }
  template <class From, class To>
  void Position(const From& from, To& to) {
    to = from;
  }
  template <class From, class To>
  void Token(size_t, const From& from, To& to) {
    to = from;
  }
  template <class From, class To>
  void Name(NoneReadsAs, const From& from, To& to) {
    to = from;
  }
  template <class From, class To>
  void Variables(const From& from, const To& to) {
    std::get<0>(to) = std::get<0>(from);
    std::get<1>(to) = std::get<1>(from);
  }
  // A depth outside the stack records what the stack can hold.
  void ReturnStack(const ReturnStackFields& from, std::vector<int32_t>& to) {
    const int32_t depth = std::clamp<int32_t>(from.depth, 0, ScriptState::kReturnStackSize);
    to.assign(from.entries.begin(), from.entries.begin() + depth);
  }
  // The record has been checked to fit the stack.
  void ReturnStack(const std::vector<int32_t>& from, const ReturnStackFields& to) {
    to.depth = static_cast<int32_t>(from.size());
    std::copy(from.begin(), from.end(), to.entries.begin());
  }
};

}  // namespace twd3
