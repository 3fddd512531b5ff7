#include "media/music.h"

#include "app/engine_window.h"

namespace twd3 {
namespace {

// Fading arrives with the media layer.
void StopCd(EngineWindow& w) {
  StopCdDevice(w.host);
}

// MIDI is never faded; the temporary copy goes with the sequence.
void StopMidi(EngineWindow& w) {
  if (!w.media.midiOpen) return;
  w.media.midiOpen = false;
  w.host.SendMedia("stop midifile");
  w.host.SendMedia("close midifile");
  w.host.Folder().RemoveTempFile(kMidiCopyName);
}

}  // namespace

void StopCdDevice(Host& host) {
  host.SendMedia("stop cdaudio");
  host.SendMedia("close cdaudio");
}

void StopMusicImmediately(EngineWindow& w) {
  StopCd(w);
  StopMidi(w);
}

void StopAllSoundImmediately(EngineWindow& w) {
  StopCd(w);
  StopMidi(w);
  w.host.StopWave();
}

// The music loop arrives with the media layer.
void CheckMusicLoop(EngineWindow&) {}
void TextEscapeCd(EngineWindow&, int32_t) {}
void TextEscapeMidi(EngineWindow&, const std::string&) {}

void TextEscapeWave(EngineWindow& w, const std::string&) {
  w.media.bgWaveName = "none";
}

void TextEscapeStop(EngineWindow& w) {
  StopMidi(w);
  StopCd(w);
  w.media.bgWaveName = "none";
  w.media.cdTrack = 0;
  w.media.midiFileName.clear();
  w.media.currentMedium = 0;
  w.host.StopWave();
}

}  // namespace twd3
