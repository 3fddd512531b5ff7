#include "engine/save_point.h"

#include <algorithm>

#include "engine/engine.h"

namespace twd3 {

void TakeSavePoint(Engine& e) {
  const TextState& t = e.text;
  if (t.textCol != 0 || t.textRow != 0 || e.script.trapActive) return;
  // Assigning into kept fields reuses their storage: no allocation unless the record grew.
  SaveRecord& r = e.save.scratch;
  r.fontFace = t.fontFace;
  // The caption is one line of the record: a line break in it would refuse every save point.
  const std::string& caption = e.config.windowCaption;
  r.windowCaption.assign(caption, 0, caption.find('\n'));
  r.boldOn = t.boldOn;
  r.boldShift = t.boldShift;
  r.windowLeft = t.textWindow.left;
  r.windowTop = t.textWindow.top;
  r.windowRight = t.textWindow.right;
  r.windowBottom = t.textWindow.bottom;
  r.textOriginX = t.textOriginX;
  r.textOriginY = t.textOriginY;
  r.textCols = t.textCols;
  r.textRows = t.textRows;
  r.glyphWidth = t.glyphWidth;
  r.glyphHeight = t.glyphHeight;
  r.glyphGapX = t.glyphGapX;
  r.glyphGapY = t.glyphGapY;
  r.textColour = t.textColour;
  r.fadeOutOn = e.media.fadeOutOn;
  r.fadeStepMs = e.media.fadeStepMs;
  r.readPos = e.script.readPos;
  r.cursorFiles = e.cursor.cursorFiles;
  r.backgroundName = e.pictures.backgroundName;
  r.varNames = e.variables.names;
  r.varValues = e.variables.values;
  for (size_t i = 0; i < r.sprites.size(); ++i) {
    const SpriteSlot& slot = e.pictures.sprites[i];
    SaveRecord::Sprite& s = r.sprites[i];
    s.left = slot.left;
    s.top = slot.top;
    s.right = slot.right;
    s.bottom = slot.bottom;
    s.file = slot.file;
  }
  r.mediaMode = e.media.mediaMode;
  r.currentMedium = e.media.currentMedium;
  r.midiFileName = e.media.midiFileName;
  r.cdTrack = e.media.cdTrack;
  r.transparentRed = e.surfaces.transparentRed;
  r.transparentGreen = e.surfaces.transparentGreen;
  r.transparentBlue = e.surfaces.transparentBlue;
  r.bgWaveName = e.media.bgWaveName;
  r.fontWeight = t.fontWeight;
  r.shadeOn = t.shadeOn;
  r.loopMusic = e.media.loopMusic;
  r.glyphDelay = t.glyphDelay;
  r.shadeDX = t.shadeDX;
  r.shadeDY = t.shadeDY;
  r.shadeColour = t.shadeColour;
  r.tintFilterOn = e.pictures.tintFilterOn;
  r.tintRed = e.pictures.tintRed;
  r.tintGreen = e.pictures.tintGreen;
  r.tintBlue = e.pictures.tintBlue;
  r.archiveFileName = e.pictures.archiveFileName;
  r.archiveDllName = e.config.archiveDllName;
  r.archiveMode = e.pictures.archiveMode;
  r.highlightColourIndex = t.highlightColourIndex;
  r.normalColourIndex = t.normalColourIndex;
  r.emptySlotColourIndex = t.emptySlotColourIndex;
  r.transRange = e.surfaces.transRange;
  const int32_t depth = std::clamp<int32_t>(e.script.gosubDepth, 0, ScriptState::kReturnStackSize);
  r.gosubStack.assign(e.script.gosubStack.begin(), e.script.gosubStack.begin() + depth);
  // A name that would not read back as one token refuses the save point, keeping the last one.
  FormatSaveRecord(r, e.save.saveRecord);
}

}  // namespace twd3
