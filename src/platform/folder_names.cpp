/*
 * Lists the folder that holds a given name by walking to that name, reopening its folder for
 * reading and prefixing each entry found. A failure at any step before the listing gives an empty
 * list.
 */
#include "platform/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/folder_walk.h"

namespace twd3 {

std::vector<std::string> NamesBeside(const GameFolder& folder, std::string_view name) {
  std::vector<std::string> names;
  std::error_code error;
  const std::optional<FolderEntry> entry =
      WalkFolder(folder.Root(), name, LinkRule::kStayInside, true, error);
  // The walk also returns an entry when only the last name is missing, which is the misspelt case.
  if (!entry || !entry->dir) return names;
  // The walk's descriptor is O_PATH and cannot be read from, hence a second one.
  const int fd = openat(entry->dir.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    // Once fdopendir succeeds, closedir closes the descriptor; only here is it still ours.
    close(fd);
    return names;
  }
  // "bg\a.png" gives the prefix "bg\", separator included.
  const size_t slash = name.find_last_of("/\\");
  const std::string prefix(slash == std::string_view::npos ? "" : name.substr(0, slash + 1));
  // A folder of a game holds a few thousand files at most; a hostile one is cut short.
  constexpr size_t kMaxNames = 20000;
  while (const dirent* d = readdir(dir)) {
    const std::string_view n = d->d_name;
    if (n == "." || n == "..") continue;
    names.push_back(prefix + std::string(n));
    if (names.size() >= kMaxNames) break;
  }
  closedir(dir);
  return names;
}

}  // namespace twd3
