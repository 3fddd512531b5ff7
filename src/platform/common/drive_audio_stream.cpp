#include "platform/common/drive_audio_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace twd3 {

void DriveAudioStream::Start(const CdDriveSource& drive, std::vector<CdAudioRun> runs) {
  Stop();
  written_.store(0, std::memory_order_relaxed);
  taken_.store(0, std::memory_order_relaxed);
  stop_.store(false, std::memory_order_relaxed);
  done_.store(false, std::memory_order_release);
  reader_ = std::thread(&DriveAudioStream::ReadAhead, this, drive, std::move(runs));
}

void DriveAudioStream::Stop() {
  if (!reader_.joinable()) return;
  {
    std::lock_guard guard(roomLock_);
    stop_.store(true, std::memory_order_relaxed);
  }
  room_.notify_all();
  reader_.join();
}

size_t DriveAudioStream::Take(std::span<uint8_t> out) {
  const uint64_t taken = taken_.load(std::memory_order_relaxed);
  const uint64_t held = written_.load(std::memory_order_acquire) - taken;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(held, out.size()));
  if (n == 0) return 0;
  const size_t at = static_cast<size_t>(taken % ring_.size());
  const size_t first = std::min(n, ring_.size() - at);
  std::memcpy(out.data(), ring_.data() + at, first);
  std::memcpy(out.data() + first, ring_.data(), n - first);
  taken_.store(taken + n, std::memory_order_release);
  // Never blocks: the reader also wakes on its own now and then.
  room_.notify_one();
  return n;
}

bool DriveAudioStream::Finished() const {
  return done_.load(std::memory_order_acquire) &&
         taken_.load(std::memory_order_acquire) == written_.load(std::memory_order_acquire);
}

std::string DriveAudioStream::TakeError() {
  std::lock_guard guard(errorLock_);
  return std::exchange(error_, {});
}

void DriveAudioStream::Fail(const std::string& error) {
  std::lock_guard guard(errorLock_);
  if (error_.empty()) error_ = error;
}

bool DriveAudioStream::WaitForRoom() {
  std::unique_lock lock(roomLock_);
  for (;;) {
    if (stop_.load(std::memory_order_relaxed)) return false;
    const uint64_t held =
        written_.load(std::memory_order_relaxed) - taken_.load(std::memory_order_acquire);
    if (held + kRawSectorBytes <= ring_.size()) return true;
    // Take does not hold the lock when it makes room, so a wake-up can be missed: look again
    // soon in any case.
    room_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

void DriveAudioStream::ReadAhead(CdDriveSource drive, std::vector<CdAudioRun> runs) {
  std::string error;
  std::unique_ptr<CdAudioReader> reader = CdAudioReader::Open(drive, error);
  if (!reader) {
    Fail(error);
    done_.store(true, std::memory_order_release);
    return;
  }
  bool told = false;
  for (const CdAudioRun& run : runs) {
    for (int32_t i = 0; i < run.count; ++i) {
      if (!WaitForRoom()) {
        done_.store(true, std::memory_order_release);
        return;
      }
      const uint64_t written = written_.load(std::memory_order_relaxed);
      std::span<uint8_t, kRawSectorBytes> sector(
          ring_.data() + static_cast<size_t>(written % ring_.size()), kRawSectorBytes);
      // A sector that cannot be read is silence; the first fault is told.
      if (!reader->Read(run.lba + i, sector, error) && !told) {
        Fail(error);
        told = true;
      }
      written_.store(written + kRawSectorBytes, std::memory_order_release);
    }
  }
  done_.store(true, std::memory_order_release);
}

}  // namespace twd3
