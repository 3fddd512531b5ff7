#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twd3 {

// The media control layer: command strings for the CD, MIDI and movie devices, and the wave sound
// player. Each host brings its own device.
class MediaDevice {
 public:
  virtual ~MediaDevice() = default;

  // Media control command strings; returns the reply text (empty when there is none).
  virtual std::string SendMedia(const std::string& command) = 0;

  // The wave sound player: one sound at a time, a new one ends the previous one.
  virtual void PlayWave(const std::vector<uint8_t>& wav, bool loop) = 0;
  virtual void StopWave() = 0;
};

}  // namespace twd3
