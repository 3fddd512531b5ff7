#include "engine/music.h"

#include <string>

#include "engine/engine.h"

namespace twd3 {

// Fading arrives with the media layer.
void StopCd(Engine& e) {
  StopCdDevice(e.device);
}

// MIDI is never faded; the temporary copy goes with the sequence.
void StopMidi(Engine& e) {
  if (!e.media.midiOpen) return;
  e.media.midiOpen = false;
  e.device.SendMedia("stop midifile");
  e.device.SendMedia("close midifile");
  e.folder.RemoveTempFile(kMidiCopyName);
}

// The fallback to playing until the end of the disc needs the device's error result, which
// arrives with the media layer.
void PlayCdTrack(Engine& e, int32_t track) {
  StopCd(e);
  e.device.SendMedia("open cdaudio shareable");
  e.device.SendMedia("set cdaudio time format tmsf");
  e.device.SendMedia("seek cdaudio to " + std::to_string(track));
  e.device.SendMedia("play cdaudio notify to " + std::to_string(int64_t{track} + 1));
}

void PlayMidi(Engine& e, const std::string& file) {
  StopMidi(e);
  const std::string copy = e.folder.CopyToTemp(file, kMidiCopyName).string();
  e.media.midiOpen = true;
  e.device.SendMedia("open " + copy + " type sequencer alias midifile");
  e.device.SendMedia("play midifile notify from 0");
}

void StopCdDevice(MediaDevice& device) {
  device.SendMedia("stop cdaudio");
  device.SendMedia("close cdaudio");
}

void StopMusicImmediately(Engine& e) {
  StopCd(e);
  StopMidi(e);
}

void StopAllSoundImmediately(Engine& e) {
  StopCd(e);
  StopMidi(e);
  e.device.StopWave();
}

// The music loop arrives with the media layer.
void CheckMusicLoop(Engine&) {}
void TextEscapeCd(Engine&, int32_t) {}
void TextEscapeMidi(Engine&, const std::string&) {}

void TextEscapeWave(Engine& e, const std::string&) {
  e.media.bgWaveName = "none";
}

void TextEscapeStop(Engine& e) {
  StopMidi(e);
  StopCd(e);
  e.media.bgWaveName = "none";
  e.media.cdTrack = 0;
  e.media.midiFileName.clear();
  e.media.currentMedium = 0;
  e.device.StopWave();
}

}  // namespace twd3
