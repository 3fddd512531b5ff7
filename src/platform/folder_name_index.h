#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace twd3 {

// The names of the folders that names were looked up in without regard to case, so that a name
// spelt in another case than its file's (or in none) is found without reading the whole folder
// again at every lookup. A folder's names are read again once it has changed: its modification
// time is not the one they were read at. A change within the same tick of the file system's clock
// would keep the time, so a folder changed shortly before it was read (within a tick, taken
// generously: two seconds on FAT) is read again each time until it has been still that long; a
// folder on a network or FUSE file system, whose clock is another machine's, is read each time.
class FolderNameIndex {
 public:
  // The entry of the open folder `dir` (any descriptor fstat and openat take) whose name differs
  // from `name` only in the case of ASCII letters; the first the folder lists when several do.
  // Nothing when none does. `stale` reads the folder afresh (an entry it gave has gone).
  std::optional<std::string> Match(int dir, std::string_view name, bool stale = false);

 private:
  struct Listing {
    int64_t modifiedNs = 0;
    // Upper-cased name -> the name as the folder spells it.
    std::unordered_map<std::string, std::string> names;
  };

  std::mutex mutex_;
  std::map<std::pair<dev_t, ino_t>, Listing> folders_;
  size_t keptNames_ = 0;
};

}  // namespace twd3
