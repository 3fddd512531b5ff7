#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/common/cd_tracks.h"
#include "platform/common/drive_audio_stream.h"

namespace twd3 {

// The CD audio of a disc in a drive, played through SDL_mixer's music hook as a disc image's is
// (DiscAudio), but read ahead by DriveAudioStream's thread: the mixer's thread only copies what
// is there, and hears silence while the drive falls behind.
class DriveAudio {
 public:
  DriveAudio() = default;
  ~DriveAudio() { Stop(); }
  DriveAudio(const DriveAudio&) = delete;
  DriveAudio& operator=(const DriveAudio&) = delete;

  void Play(const CdDriveSource& drive, std::vector<CdAudioRun> runs);
  void Stop();
  bool Active() const { return active_; }
  bool Ended() const { return stream_.Finished(); }
  // 0 (silent) to 128 (as read).
  void SetVolume(int level) { volume_.store(level, std::memory_order_relaxed); }
  // What the drive could not read, once; empty when nothing went wrong.
  std::string TakeError() { return stream_.TakeError(); }

 private:
  static void Fill(void* self, uint8_t* stream, int bytes);

  DriveAudioStream stream_;
  bool active_ = false;
  bool hooked_ = false;
  std::atomic<int> volume_{128};
};

}  // namespace twd3
