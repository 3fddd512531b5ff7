#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "formats/cd_drive.h"
#include "platform/common/cd_tracks.h"

namespace twd3 {

// A drive's CD audio, read digitally on a thread of its own into a bounded ring of sectors, so
// whoever plays it never waits on the drive: while the drive falls behind (spinning up, seeking)
// Take gives what is there, and a sector the drive cannot read is silence, told once.
class DriveAudioStream {
 public:
  // Two seconds of sound: enough to ride over a seek, 350 KB.
  static constexpr int32_t kRingSectors = 150;

  DriveAudioStream() = default;
  ~DriveAudioStream() { Stop(); }
  DriveAudioStream(const DriveAudioStream&) = delete;
  DriveAudioStream& operator=(const DriveAudioStream&) = delete;

  // Reads the runs one after another from their starts (whatever was playing stops).
  void Start(const CdDriveSource& drive, std::vector<CdAudioRun> runs);
  // Returns once the reading thread has ended.
  void Stop();

  // Moves up to out.size() bytes of sound read so far into `out` (whole 4-byte frames when
  // out.size() is a multiple of 4), never waiting; returns how many.
  size_t Take(std::span<uint8_t> out);
  // Every sector of the runs has been read and taken (or the drive could not be opened).
  bool Finished() const;
  // What went wrong reading, once (the first fault); empty when nothing did.
  std::string TakeError();

 private:
  void ReadAhead(CdDriveSource drive, std::vector<CdAudioRun> runs);
  void Fail(const std::string& error);
  // Waits for room for one sector; false when told to stop.
  bool WaitForRoom();

  std::vector<uint8_t> ring_ = std::vector<uint8_t>(size_t{kRingSectors} * kRawSectorBytes);
  std::atomic<uint64_t> written_{0};  // bytes the reader has put in the ring, ever
  std::atomic<uint64_t> taken_{0};    // bytes taken from it, ever
  std::atomic<bool> done_{true};
  std::atomic<bool> stop_{false};
  std::mutex roomLock_;
  std::condition_variable room_;
  std::mutex errorLock_;
  std::string error_;
  std::thread reader_;
};

}  // namespace twd3
