#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "formats/decimal.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes a rename durable; a file system that cannot flush folders says EINVAL and keeps it anyway.
bool SyncFolder(int dir) {
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

constexpr std::string_view kTempMark = ".twd3-";
constexpr std::string_view kTempEnd = ".tmp";

// A name no other writer (of this or another process) uses at the same time.
int CreateUnique(int dir, const std::string& base, std::string& made) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    made = "." + base + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + std::string(kTempEnd);
    const int fd =
        ::openat(dir, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

int OpenFolder(const fs::path& dir) {
  return ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The writer's process ID in a name CreateUnique made, if it is one.
std::optional<pid_t> WriterOf(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kTempEnd)) return std::nullopt;
  name.remove_suffix(kTempEnd.size());
  const size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  const std::string_view numbers = name.substr(mark + kTempMark.size());
  const size_t dash = numbers.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<int> pid = ParseDecimal<int>(numbers.substr(0, dash));
  if (!pid || *pid <= 0 || !ParseDecimal<unsigned>(numbers.substr(dash + 1))) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

}  // namespace

void RemoveStaleTemporaries(const fs::path& dir) {
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    const std::optional<pid_t> writer = WriterOf(entry->d_name);
    // A process that exists, even one we may not signal, may still be writing.
    if (!writer || ::kill(*writer, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}

bool WriteFileAtomically(const fs::path& path, std::span<const uint8_t> bytes) {
  const int dir = OpenFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
  if (dir < 0) return false;
  const bool written = WriteFileAtomicallyAt(dir, path.filename().string(), bytes);
  ::close(dir);
  return written;
}

bool WriteFileAtomicallyAt(int dir, const std::string& name, std::span<const uint8_t> bytes,
                           std::error_code* error) {
  std::error_code ignored;
  std::error_code& why = error ? *error : ignored;
  why.clear();
  auto failed = [&why] {
    why.assign(errno != 0 ? errno : EIO, std::generic_category());
    return false;
  };
  errno = 0;
  std::string temp;
  const int fd = CreateUnique(dir, name, temp);
  if (fd < 0) return failed();
  // The new file keeps the old one's permissions; a link in its place tells nothing.
  struct stat old;
  if (::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) failed();
  if (::close(fd) != 0 && ok) ok = failed();
  // The rename replaces whatever has the name, a link included, and never writes through it.
  if (ok && ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) ok = failed();
  if (!ok) {
    ::unlinkat(dir, temp.c_str(), 0);
    return false;
  }
  return SyncFolder(dir) || failed();
}

bool FolderWritable(const fs::path& path) {
  const int dir = OpenFolder(path);
  if (dir < 0) return false;
  std::string probe;
  const int fd = CreateUnique(dir, "twd3-probe", probe);
  if (fd >= 0) {
    ::close(fd);
    ::unlinkat(dir, probe.c_str(), 0);
  }
  ::close(dir);
  return fd >= 0;
}

}  // namespace twd3
