#include "platform/folder_name_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <ctime>

namespace twd3 {
namespace {

// A folder with more names is read at each lookup, as a hostile one costs no memory then; the
// names of all folders together are held to a few times that (a few tens of megabytes).
constexpr size_t kMaxNames = 100000;
constexpr size_t kMaxKeptNames = 4 * kMaxNames;

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

int64_t Ns(const timespec& t) {
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// How long after a change a folder's time is sure to move at the next one; nothing when the
// time cannot be trusted at all.
std::optional<int64_t> TickNs(int dir) {
  struct statfs fs {};
  if (fstatfs(dir, &fs) != 0) return std::nullopt;
  switch (static_cast<uint32_t>(fs.f_type)) {
    case 0x4d44:      // FAT, whose times step by two seconds
    case 0x2011bab0:  // exFAT
      return int64_t{3000000000};
    case 0x6969:      // NFS
    case 0xff534d42:  // CIFS
    case 0xfe534d42:  // SMB2
    case 0x517b:      // SMB
    case 0x65735546:  // FUSE
    case 0x01021997:  // 9P
      return std::nullopt;
    default:  // the kernel's coarse clock: a few milliseconds
      return int64_t{100000000};
  }
}

// The folder's entries, upper-cased, each the first the folder lists of its spelling; false when
// it cannot be read or holds more than kMaxNames.
bool ReadNames(int dir, std::unordered_map<std::string, std::string>& names) {
  const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* listing = fdopendir(fd);
  if (!listing) {
    close(fd);
    return false;
  }
  bool whole = true;
  // readdir makes no path object per entry, so a folder of thousands of files reads fast.
  while (const dirent* entry = readdir(listing)) {
    if (names.size() >= kMaxNames) {
      whole = false;
      break;
    }
    names.try_emplace(Upper(entry->d_name), entry->d_name);
  }
  closedir(listing);
  return whole;
}

// The same search without keeping the names.
std::optional<std::string> ScanFor(int dir, const std::string& upper) {
  const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* listing = fdopendir(fd);
  if (!listing) {
    close(fd);
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() == upper.size() && Upper(name) == upper) {
      found = std::string(name);
      break;
    }
  }
  closedir(listing);
  return found;
}

}  // namespace

std::optional<std::string> FolderNameIndex::Match(int dir, std::string_view name, bool stale) {
  const std::string upper = Upper(name);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  struct stat info {};
  if (fstat(dir, &info) != 0) return ScanFor(dir, upper);
  const int64_t modified = Ns(info.st_mtim);
  const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
  auto lookUp = [&](const Listing& listing) -> std::optional<std::string> {
    auto it = listing.names.find(upper);
    if (it == listing.names.end()) return std::nullopt;
    return it->second;
  };
  std::lock_guard lock(mutex_);
  auto known = folders_.find(id);
  if (!stale && known != folders_.end() && known->second.modifiedNs == modified) {
    return lookUp(known->second);
  }
  if (known != folders_.end()) {
    keptNames_ -= known->second.names.size();
    folders_.erase(known);
  }
  const std::optional<int64_t> tick = TickNs(dir);
  Listing listing;
  listing.modifiedNs = modified;
  if (!tick || !ReadNames(dir, listing.names)) return ScanFor(dir, upper);
  std::optional<std::string> found = lookUp(listing);
  // A change after `now` moves the time past `modified` only when that lies a tick before.
  if (modified < Ns(now) - *tick) {
    if (keptNames_ + listing.names.size() > kMaxKeptNames) {
      folders_.clear();
      keptNames_ = 0;
    }
    keptNames_ += listing.names.size();
    folders_.emplace(id, std::move(listing));
  }
  return found;
}

}  // namespace twd3
