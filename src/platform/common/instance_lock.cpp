#include "platform/common/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace twd3 {

InstanceLock::InstanceLock(std::filesystem::path path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
  Release();
}

InstanceLock::Result InstanceLock::Acquire() {
  if (fd_ >= 0) return Result::kAcquired;
  int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::kUnavailable;
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? Result::kHeldElsewhere : Result::kUnavailable;
  }
  fd_ = fd;
  return Result::kAcquired;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  // The file stays: removing it would let a third copy lock a fresh file while a second one
  // still waits on the old inode.
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

std::filesystem::path InstanceLock::DefaultPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    struct stat st;
    if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
      return std::filesystem::path(runtime) / "twd3.lock";
    }
  }
  // /tmp is shared by all users: one file per user keeps one user from locking out another.
  return std::filesystem::path("/tmp") / ("twd3-" + std::to_string(getuid()) + ".lock");
}

}  // namespace twd3
