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

  // $XDG_RUNTIME_DIR/twd3.lock. Without a runtime directory, a folder of this user's own in /tmp,
  // made if missing (twd3-lock-<uid>: checked to be a folder, not a link, owned by this user and
  // writable by no one else), since any user could make and hold a lock file there first; when
  // another has taken that name, the state folder's twd3/. Empty when neither can be had.
  static std::filesystem::path DefaultPath();
  // DefaultPath's choice from the runtime directory (may be null), the folder shared by all users
  // and the user's state folder.
  static std::filesystem::path ChoosePath(const char* runtimeDir,
                                          const std::filesystem::path& shared,
                                          const std::filesystem::path& stateHome);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace twd3
