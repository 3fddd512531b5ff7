#pragma once

#include <filesystem>

namespace twd3 {

// The system-wide guard that keeps a second copy of the program from starting: an exclusive
// flock on a lock file. The lock is held until Release or destruction, and the kernel drops it
// when the process ends, so a crashed copy never blocks the next start.
class InstanceLock {
 public:
  enum class Result {
    kAcquired,       // this object holds the lock (also when it already did)
    kHeldElsewhere,  // another process (or another InstanceLock) holds it
    kUnavailable,    // the lock file cannot be opened; the guard cannot work here
  };

  explicit InstanceLock(std::filesystem::path path = DefaultPath());
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result Acquire();
  void Release();
  bool Held() const { return fd_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }

  // $XDG_RUNTIME_DIR/twd3.lock, or a per-user file in /tmp when there is no runtime directory.
  static std::filesystem::path DefaultPath();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace twd3
