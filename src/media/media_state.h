#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twd3 {

// Music and sound settings of the scenario.
struct MediaState {
  int32_t mediaMode = 0;      // 0 none, then CD or MIDI
  int32_t currentMedium = 0;  // 0 none
  int32_t loopMusic = 1;
  int32_t fadeStepMs = 0;
  int32_t fadeOutOn = 0;
  int32_t cdTrack = 0;
  int32_t cdLoopTrack = 0;
  std::string midiFileName;
  std::string bgWaveName = "none";
  // The MIDI sequence is open under its alias (survives the engine reset).
  bool midiOpen = false;
  // The last wave file read, whole (survives the engine reset); none until one is read.
  std::vector<uint8_t> waveSound;
  std::string waveName;  // its name, as the scenario gave it
  bool waveLoaded = false;
};

}  // namespace twd3
