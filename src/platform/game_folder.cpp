#include "platform/game_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "formats/file_reading.h"
#include "formats/sjis.h"
#include "platform/atomic_file.h"
#include "platform/disc_game.h"
#include "platform/user_dirs.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTempMarker = ".twd3-temp";
// An archive on a disc is read into memory whole; none that a game shipped comes near this.
constexpr uint64_t kMaxDiscArchiveBytes = uint64_t{1} << 30;

}  // namespace

GameFolder::GameFolder(fs::path root) : root_(std::move(root)) {}

GameFolder::GameFolder(fs::path root, std::shared_ptr<const DiscGame> disc)
    : disc_(std::move(disc)), root_(std::move(root)) {}

fs::path GameFolder::MediaRoot() {
  return disc_ ? TempDir() : root_;
}

fs::path GameFolder::WriteFallbackFor(std::string_view captionUtf8) const {
  if (!disc_) return DefaultWriteFallback(root_, captionUtf8);
  const fs::path data = DataHome();
  if (data.empty()) return {};
  return data / "twd3" / disc_->Id();
}

bool GameFolder::NamesHaveCase() const {
  return !disc_ || disc_->CaseKept();
}

std::optional<IsoEntry> GameFolder::DiscFile(std::string_view name, std::error_code& error,
                                             std::string* spelled) const {
  std::string why;
  std::optional<DiscGame::File> found = disc_->Find(name, why);
  if (!found) {
    error = why.empty() ? std::make_error_code(std::errc::no_such_file_or_directory)
                        : std::make_error_code(std::errc::io_error);
    return std::nullopt;
  }
  if (found->entry.directory) {
    error = std::make_error_code(std::errc::is_a_directory);
    return std::nullopt;
  }
  error.clear();
  if (spelled) *spelled = std::move(found->spelled);
  return std::move(found->entry);
}

std::optional<std::vector<uint8_t>> GameFolder::ReadDisc(std::string_view name, uint64_t maxBytes,
                                                         std::error_code& error) const {
  std::optional<IsoEntry> entry = DiscFile(name, error);
  if (!entry) return std::nullopt;
  if (entry->size > maxBytes) {
    error = std::make_error_code(std::errc::file_too_large);
    return std::nullopt;
  }
  // A damaged directory may claim more than the whole disc holds: nothing is allocated for it.
  const uint64_t discBytes = uint64_t(std::max<int32_t>(disc_->Image()->End(), 0)) * 2048;
  if (entry->size > discBytes) {
    error = std::make_error_code(std::errc::io_error);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(entry->size);
  } catch (const std::bad_alloc&) {
    error = std::make_error_code(std::errc::not_enough_memory);
    return std::nullopt;
  }
  std::string why;
  if (!disc_->Read(*entry, 0, bytes, why)) {
    error = std::make_error_code(std::errc::io_error);
    return std::nullopt;
  }
  return bytes;
}

ArchiveEntry GameFolder::ExtractFromArchive(std::string_view archive, std::string_view name) const {
  std::error_code error;
  if (!disc_) {
    if (auto path = Find(archive, error)) return ExtractArchiveEntry(*path, name);
    return {};
  }
  // A copy in the fallback folder is a real file.
  if (std::optional<FolderEntry> kept = LocateFile(archive, error, nullptr)) {
    return ExtractArchiveEntry(kept->path, name);
  }
  if (!cachedArchive_ || cachedArchiveName_ != archive) {
    cachedArchive_.reset();
    std::optional<std::vector<uint8_t>> bytes = ReadDisc(archive, kMaxDiscArchiveBytes, error);
    if (!bytes) return {};
    cachedArchive_ = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    cachedArchiveName_ = std::string(archive);
  }
  return ExtractArchiveEntry(*cachedArchive_, name);
}

GameFolder::~GameFolder() {
  if (!temp_.empty()) {
    std::error_code ec;
    fs::remove_all(temp_, ec);
  }
  if (tempLock_ >= 0) close(tempLock_);
}

bool GameFolder::FallbackActive() const {
  if (fallback_.empty()) return false;
  if (disc_) return true;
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
  if (!noticePending_ || noticeGiven_ || fallbackExpected_) return std::nullopt;
  noticeGiven_ = true;
  noticePending_ = false;
  return fallback_;
}

std::optional<FolderEntry> GameFolder::Locate(std::string_view name, LinkRule links,
                                              std::error_code& error) const {
  if (FallbackActive()) {
    std::optional<FolderEntry> kept = WalkFolder(fallback_, name, links, true, error, &names_);
    if (kept && !error) return kept;
  }
  if (disc_) {
    // The disc itself is no folder: only the fallback holds real files.
    if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  return WalkFolder(root_, name, links, true, error, &names_);
}

namespace {

// Why an entry that is there is not a file to read.
std::error_code NotAFile(mode_t mode) {
  return S_ISDIR(mode) ? std::make_error_code(std::errc::is_a_directory)
                       : std::error_code(FileError::kNotRegular);
}

}  // namespace

std::optional<FolderEntry> GameFolder::LocateFile(std::string_view name, std::error_code& error,
                                                  uint64_t* size) const {
  std::optional<FolderEntry> entry = Locate(name, LinkRule::kStayInside, error);
  if (!entry || error) return std::nullopt;
  struct stat info {};
  if (fstatat(entry->dir.Get(), entry->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    error.assign(errno, std::generic_category());
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = NotAFile(info.st_mode);
    return std::nullopt;
  }
  if (size) *size = static_cast<uint64_t>(info.st_size);
  return entry;
}

FileDescriptor GameFolder::OpenToRead(std::string_view name, std::error_code& error) const {
  std::optional<FolderEntry> entry = LocateFile(name, error, nullptr);
  if (!entry) return {};
  // O_NONBLOCK: whatever may have been put in the file's place since must not hold the open.
  FileDescriptor fd = OpenEntry(*entry, O_RDONLY | O_NONBLOCK, error);
  struct stat info {};
  if (fd && (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))) {
    error = NotAFile(info.st_mode);
    return {};
  }
  return fd;
}

std::optional<fs::path> GameFolder::Find(std::string_view name) const {
  std::error_code ec;
  return Find(name, ec);
}

std::optional<fs::path> GameFolder::Find(std::string_view name, std::error_code& error) const {
  std::optional<FolderEntry> entry = LocateFile(name, error, nullptr);
  if (entry) return std::move(entry->path);
  if (!disc_) return std::nullopt;
  std::string spelled;
  if (!DiscFile(name, error, &spelled)) return std::nullopt;
  return root_ / spelled;
}

std::optional<uint64_t> GameFolder::Size(std::string_view name) const {
  std::error_code ec;
  return Size(name, ec);
}

std::optional<uint64_t> GameFolder::Size(std::string_view name, std::error_code& error) const {
  uint64_t size = 0;
  if (LocateFile(name, error, &size)) return size;
  if (!disc_) return std::nullopt;
  std::optional<IsoEntry> entry = DiscFile(name, error);
  if (!entry) return std::nullopt;
  return entry->size;
}

std::optional<int64_t> GameFolder::ModifiedNs(std::string_view name) const {
  std::error_code error;
  const std::optional<FolderEntry> entry = LocateFile(name, error, nullptr);
  struct stat info {};
  if (!entry || fstatat(entry->dir.Get(), entry->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

std::optional<std::vector<uint8_t>> GameFolder::Read(std::string_view name, uint64_t maxBytes,
                                                     std::error_code& error) const {
  FileDescriptor fd = OpenToRead(name, error);
  if (!fd) return disc_ ? ReadDisc(name, maxBytes, error) : std::nullopt;
  return ReadWholeFile(fd.Get(), maxBytes, error);
}

std::unique_ptr<SequentialReader> GameFolder::OpenReader(std::string_view name, uint64_t maxBytes,
                                                         std::error_code& error) const {
  FileDescriptor fd = OpenToRead(name, error);
  if (!fd) {
    if (!disc_) return nullptr;
    std::optional<std::vector<uint8_t>> bytes = ReadDisc(name, maxBytes, error);
    if (!bytes) return nullptr;
    return std::make_unique<SpanReader>(SpanReader::Own(std::move(*bytes)));
  }
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) {
    error.assign(errno, std::generic_category());
    return nullptr;
  }
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    error = std::make_error_code(std::errc::file_too_large);
    return nullptr;
  }
  return std::make_unique<FileReader>(std::move(fd), static_cast<uint64_t>(info.st_size));
}

std::optional<std::vector<uint8_t>> GameFolder::Read(std::string_view name,
                                                     uint64_t maxBytes) const {
  std::error_code error;
  return Read(name, maxBytes, error);
}

size_t GameFolder::ReadInto(std::string_view name, std::span<uint8_t> into,
                            std::error_code& error) const {
  FileDescriptor fd = OpenToRead(name, error);
  if (!fd && disc_) {
    std::optional<IsoEntry> entry = DiscFile(name, error);
    if (!entry) return 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(entry->size, into.size()));
    std::string why;
    if (!disc_->Read(*entry, 0, into.first(want), why)) {
      error = std::make_error_code(std::errc::io_error);
      return 0;
    }
    return want;
  }
  if (!fd) return 0;
  size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = read(fd.Get(), into.data() + got, into.size() - got);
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
  const bool fallback = FallbackActive();
  if (disc_ && !fallback) return false;  // a disc is never written
  std::error_code ec;
  if (fallback) fs::create_directories(fallback_, ec);
  // No link is written through: the walk follows none, and the file is renamed into place.
  std::optional<FolderEntry> entry =
      WalkFolder(fallback ? fallback_ : root_, name, LinkRule::kNone, true, ec, &names_);
  if (!entry || (ec && ec != std::errc::no_such_file_or_directory)) return false;
  if (!WriteFileAtomicallyAt(entry->dir.Get(), entry->name, bytes)) return false;
  if (fallback) noticePending_ = true;
  return true;
}

void GameFolder::RemoveStaleWriteTemporaries() const {
  if (!disc_) RemoveStaleTemporaries(root_);
  if (!fallback_.empty()) RemoveStaleTemporaries(fallback_);
}

bool GameFolder::Readable(std::string_view name) const {
  std::error_code ec;
  if (OpenToRead(name, ec)) return true;
  return disc_ && DiscFile(name, ec).has_value();
}

bool GameFolder::Remove(std::string_view name) const {
  std::error_code ec;
  std::optional<FolderEntry> entry = Locate(name, LinkRule::kNone, ec);
  struct stat info {};
  if (!entry || ec ||
      fstatat(entry->dir.Get(), entry->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISDIR(info.st_mode)) {
    return false;
  }
  return unlinkat(entry->dir.Get(), entry->name.c_str(), 0) == 0;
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
  copies_.erase(std::string(tempName));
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
  // The folder is this process's own (mode 0700); owner read and write, whatever the source's.
  FileDescriptor to(
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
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
  if (error) {
    ::unlink(target.c_str());
    return false;
  }
  copies_[std::string(tempName)] = std::string(name);
  return true;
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
  copies_.erase(std::string(name));
}

std::string GameFolder::NameOf(const fs::path& file) const {
  if (!temp_.empty() && file.parent_path() == temp_) {
    if (auto it = copies_.find(file.filename().string()); it != copies_.end()) {
      return SjisToUtf8(it->second);
    }
  }
  return file.filename().string();
}

}  // namespace twd3
