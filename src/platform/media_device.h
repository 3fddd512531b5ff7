#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twd3 {

// What a media control command string gives back: its result number (0 on success) and the reply
// text (empty when there is none).
struct MediaReply {
  uint32_t error = 0;
  std::string text;
};

// The media control layer: command strings for the CD, MIDI and movie devices, the CD volume,
// and the wave sound player. Each host brings its own device.
class MediaDevice {
 public:
  virtual ~MediaDevice() = default;

  // Media control command strings (platform/common/media_control.h parses them).
  virtual MediaReply SendMedia(const std::string& command) = 0;

  // The CD audio volume: left channel in the low, right in the high 16 bits.
  virtual uint32_t CdVolume() = 0;
  virtual void SetCdVolume(uint32_t volume) = 0;

  // The number a "window … handle" command names the engine's window by.
  virtual uint64_t MovieWindowHandle() = 0;

  // The wave sound player: one sound at a time, a new one ends the previous one. An empty sound
  // plays nothing and only ends the previous one. A sound that cannot play is named once on
  // standard error by `name`, the game's name of its file.
  virtual void PlayWave(const std::vector<uint8_t>& wav, bool loop, const std::string& name) = 0;
  void PlayWave(const std::vector<uint8_t>& wav, bool loop) { PlayWave(wav, loop, {}); }
  virtual void StopWave() = 0;
};

}  // namespace twd3
