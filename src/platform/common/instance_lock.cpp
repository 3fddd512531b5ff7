#include "platform/common/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/user_dirs.h"

namespace twd3 {

InstanceLock::InstanceLock(std::filesystem::path path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
  Release();
}

InstanceLock::Result InstanceLock::Acquire() {
  if (fd_ >= 0) return Result::kAcquired;
  if (path_.empty()) return Result::kUnavailable;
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

namespace {

// Whether `dir` is a folder (a link to one only where `followLink`) that this user owns and no one
// else can write into, after making it when it is missing.
bool OwnFolder(const std::filesystem::path& dir, bool followLink) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if ((followLink ? stat(dir.c_str(), &st) : lstat(dir.c_str(), &st)) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

}  // namespace

std::filesystem::path InstanceLock::DefaultPath() {
  return ChoosePath(std::getenv("XDG_RUNTIME_DIR"), "/tmp", StateHome());
}

std::filesystem::path InstanceLock::ChoosePath(const char* runtimeDir,
                                               const std::filesystem::path& shared,
                                               const std::filesystem::path& stateHome) {
  if (runtimeDir != nullptr && runtimeDir[0] == '/') {
    struct stat st;
    if (stat(runtimeDir, &st) == 0 && S_ISDIR(st.st_mode)) {
      return std::filesystem::path(runtimeDir) / "twd3.lock";
    }
  }
  // The shared folder is sticky: a name another user made there stays theirs, so the folder is
  // taken only when it is ours alone.
  const std::filesystem::path own = shared / ("twd3-lock-" + std::to_string(geteuid()));
  if (!shared.empty() && OwnFolder(own, false)) return own / "twd3.lock";
  // Only this user makes entries under the home, so a link there is of their own making.
  if (stateHome.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(stateHome, ec);
  if (!OwnFolder(stateHome / "twd3", true)) return {};
  return stateHome / "twd3" / "twd3.lock";
}

}  // namespace twd3
