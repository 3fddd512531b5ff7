#include "platform/game_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "formats/file_reading.h"
#include "platform/common/atomic_file.h"
#include "platform/common/user_dirs.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTempMarker = ".twd3-temp";

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

GameFolder::GameFolder(fs::path root) : root_(std::move(root)) {}

GameFolder::~GameFolder() {
  if (!temp_.empty()) {
    std::error_code ec;
    fs::remove_all(temp_, ec);
  }
  if (tempLock_ >= 0) close(tempLock_);
}

bool GameFolder::FallbackActive() const {
  if (fallback_.empty()) return false;
  if (!rootWritable_)
    rootWritable_ = writableProbe_ ? writableProbe_(root_) : FolderWritable(root_);
  return !*rootWritable_;
}

void GameFolder::SetWriteFallback(fs::path dir) {
  fallback_ = std::move(dir);
}

void GameFolder::SetWritableProbe(std::function<bool(const fs::path&)> probe) {
  writableProbe_ = std::move(probe);
  rootWritable_.reset();
}

fs::path GameFolder::DefaultWriteFallback(const fs::path& root, std::string_view captionUtf8) {
  const fs::path data = DataHome();
  if (data.empty()) return {};
  std::string name = SanitiseFileName(root.filename().string());
  const std::string caption = SanitiseFileName(captionUtf8);
  if (!caption.empty() && caption != name) name += name.empty() ? caption : "-" + caption;
  if (name.empty()) name = "game";
  return data / "twd3" / name;
}

std::optional<fs::path> GameFolder::TakeFallbackNotice() {
  if (!noticePending_ || noticeGiven_) return std::nullopt;
  noticeGiven_ = true;
  noticePending_ = false;
  return fallback_;
}

std::optional<fs::path> GameFolder::Map(std::string_view name) const {
  if (FallbackActive()) {
    std::optional<fs::path> kept = MapIn(fallback_, name);
    std::error_code ec;
    if (kept && fs::exists(*kept, ec)) return kept;
  }
  return MapIn(root_, name);
}

std::optional<fs::path> GameFolder::MapIn(const fs::path& base, std::string_view name) {
  if (name.empty()) return std::nullopt;
  fs::path current = base;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") {
      if (end == name.size()) break;
      continue;
    }
    if (part == "..") return std::nullopt;  // names never leave the game folder
    fs::path exact = current / std::string(part);
    std::error_code ec;
    if (!fs::exists(exact, ec)) {
      // readdir makes no path object per entry, so a folder of thousands of files scans fast.
      if (DIR* dir = ::opendir(current.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
          if (SameIgnoringCase(entry->d_name, part)) {
            exact = current / entry->d_name;
            break;
          }
        }
        ::closedir(dir);
      }
    }
    current = exact;
    if (end == name.size()) break;
  }
  return current;
}

std::optional<fs::path> GameFolder::Find(std::string_view name) const {
  auto path = Map(name);
  std::error_code ec;
  if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
  return path;
}

std::optional<uint64_t> GameFolder::Size(std::string_view name) const {
  std::error_code ec;
  return Size(name, ec);
}

std::optional<uint64_t> GameFolder::Size(std::string_view name, std::error_code& error) const {
  error.clear();
  auto path = Map(name);
  if (!path) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  return RegularFileSize(*path, error);
}

std::optional<std::vector<uint8_t>> GameFolder::Read(std::string_view name, uint64_t maxBytes,
                                                     std::error_code& error) const {
  auto path = Map(name);
  if (!path) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  return ReadWholeFile(*path, maxBytes, error);
}

std::optional<std::vector<uint8_t>> GameFolder::Read(std::string_view name,
                                                     uint64_t maxBytes) const {
  std::error_code error;
  return Read(name, maxBytes, error);
}

size_t GameFolder::ReadInto(std::string_view name, std::span<uint8_t> into,
                            std::error_code& error) const {
  error.clear();
  auto path = Map(name);
  if (!path) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return 0;
  }
  const FileHandle file = OpenRegularFile(*path, error);
  if (!file) return 0;
  size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = read(file.Get(), into.data() + got, into.size() - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error.assign(errno, std::generic_category());
      break;
    }
  }
  return got;
}

bool GameFolder::Write(std::string_view name, std::span<const uint8_t> bytes) const {
  if (FallbackActive()) {
    std::error_code ec;
    fs::create_directories(fallback_, ec);
    auto path = MapIn(fallback_, name);
    if (!path || !WriteFileAtomically(*path, bytes)) return false;
    noticePending_ = true;
    return true;
  }
  auto path = Map(name);
  if (!path) return false;
  return WriteFileAtomically(*path, bytes);
}

void GameFolder::RemoveStaleWriteTemporaries() const {
  RemoveStaleTemporaries(root_);
  if (!fallback_.empty()) RemoveStaleTemporaries(fallback_);
}

bool GameFolder::Readable(std::string_view name) const {
  auto path = Find(name);
  return path && ::access(path->c_str(), R_OK) == 0;
}

bool GameFolder::Remove(std::string_view name) const {
  auto path = Find(name);
  if (!path) return false;
  std::error_code ec;
  return fs::remove(*path, ec);
}

const fs::path& GameFolder::TempDir() {
  if (temp_.empty()) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "twd3-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) {
      temp_ = made;
      // The marker comes after the lock, so a folder with a marker and a free lock is stale.
      tempLock_ = open(made, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (tempLock_ >= 0 && flock(tempLock_, LOCK_EX | LOCK_NB) == 0) {
        std::ofstream(temp_ / kTempMarker).flush();
      }
    }
  }
  return temp_;
}

bool GameFolder::CopyToTemp(std::string_view name, std::string_view tempName, uint64_t maxBytes,
                            std::error_code& error) {
  error.clear();
  const fs::path& dir = TempDir();
  if (dir.empty() || tempName.find('/') != std::string_view::npos) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const fs::path target = dir / std::string(tempName);
  ::unlink(target.c_str());
  // Whole into memory first: the cap holds before a byte is written, also for a file that grows.
  const std::optional<std::vector<uint8_t>> bytes = Read(name, maxBytes, error);
  if (!bytes) return false;
  FileHandle to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!to) {
    error.assign(errno, std::generic_category());
    return false;
  }
  for (size_t done = 0; done < bytes->size() && !error;) {
    const ssize_t n = ::write(to.Get(), bytes->data() + done, bytes->size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      error.assign(n == 0 ? ENOSPC : errno, std::generic_category());
    }
  }
  if (::close(to.Release()) != 0 && !error) error.assign(errno, std::generic_category());
  if (error) ::unlink(target.c_str());
  return !error;
}

void GameFolder::RemoveStaleTempFolders() {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code entryEc;
    if (name.size() != 11 || name.rfind("twd3-", 0) != 0 ||
        !fs::exists(entry.path() / kTempMarker, entryEc)) {
      continue;
    }
    struct stat info {};
    if (lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != getuid()) {
      continue;
    }
    const int fd = open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    // A free lock means the run that made the folder is gone.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(entry.path(), entryEc);
    close(fd);
  }
}

}  // namespace twd3

namespace twd3 {

void GameFolder::RemoveTempFile(std::string_view name) {
  if (temp_.empty() || name.find('/') != std::string_view::npos) return;
  std::error_code ec;
  fs::remove(temp_ / std::string(name), ec);
}

}  // namespace twd3
