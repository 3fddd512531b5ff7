#include "media/music.h"

#include "app/engine_window.h"

namespace twd3 {

// The devices arrive with the media layer; until then only the settings change.
void StopMusicImmediately(EngineWindow&) {}
void StopAllSoundImmediately(EngineWindow&) {}
void CheckMusicLoop(EngineWindow&) {}
void TextEscapeCd(EngineWindow&, int32_t) {}
void TextEscapeMidi(EngineWindow&, const std::string&) {}

void TextEscapeWave(EngineWindow& w, const std::string&) {
  w.media.bgWaveName = "none";
}

void TextEscapeStop(EngineWindow& w) {
  w.media.bgWaveName = "none";
  w.media.cdTrack = 0;
  w.media.midiFileName.clear();
  w.media.currentMedium = 0;
}

}  // namespace twd3
