#include "platform/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <vector>

namespace twd3 {
namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

class FolderErrors final : public std::error_category {
 public:
  const char* name() const noexcept override { return "folder"; }
  std::string message(int e) const override {
    switch (static_cast<FolderError>(e)) {
      case FolderError::kLeadsOutside:
        return "a link leads out of the folder";
      case FolderError::kThroughLink:
        return "it is reached through a link";
    }
    return "unknown";
  }
};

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

struct Step {
  std::string name;
  bool asked;  // from the name asked for, not from a link's target
};

// The parts of `text` between '/' (and '\' when `backslash`), without empty ones and ".".
void Split(std::string_view text, bool backslash, bool asked, std::vector<Step>& out) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(backslash ? "\\/" : "/", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty() && part != ".") out.push_back({std::string(part), asked});
    start = end + 1;
  }
}

// The entry of `dir` named `part`, or one that differs only in the case of ASCII letters.
std::string MatchIgnoringCase(int dir, const std::string& part) {
  const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return part;
  DIR* listing = fdopendir(fd);
  if (!listing) {
    close(fd);
    return part;
  }
  std::string found = part;
  // readdir makes no path object per entry, so a folder of thousands of files scans fast.
  while (const dirent* entry = readdir(listing)) {
    if (SameIgnoringCase(entry->d_name, part)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(listing);
  return found;
}

std::optional<std::string> ReadLink(int dir, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = readlinkat(dir, name.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
  target.resize(static_cast<size_t>(n));
  return target;
}

}  // namespace

const std::error_category& FolderErrorCategory() {
  static const FolderErrors category;
  return category;
}

std::optional<FolderEntry> WalkFolder(const fs::path& root, std::string_view name, LinkRule links,
                                      bool ignoreCase, std::error_code& error,
                                      FolderNameIndex* names) {
  error.clear();
  std::vector<Step> steps;
  Split(name, true, true, steps);
  std::deque<Step> pending(steps.begin(), steps.end());
  if (pending.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  // The folders walked into; the first is the root, the last the one being looked in.
  std::vector<FileDescriptor> dirs;
  dirs.emplace_back(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dirs.back()) {
    error.assign(errno, std::generic_category());
    return std::nullopt;
  }
  fs::path path = root;
  std::optional<std::string> realRoot;
  int linksFollowed = 0;
  auto fail = [&](std::error_code why) -> std::optional<FolderEntry> {
    error = why;
    return std::nullopt;
  };
  while (!pending.empty()) {
    Step step = std::move(pending.front());
    pending.pop_front();
    const int dir = dirs.back().Get();
    if (step.name == "..") {
      // Names never leave the game folder; a link may climb, but not above the root.
      if (step.asked) return fail(std::make_error_code(std::errc::no_such_file_or_directory));
      if (dirs.size() == 1) return fail(FolderError::kLeadsOutside);
      dirs.pop_back();
      continue;
    }
    std::string actual = step.name;
    struct stat info {};
    int found = fstatat(dir, actual.c_str(), &info, AT_SYMLINK_NOFOLLOW);
    if (found != 0 && errno == ENOENT && ignoreCase) {
      if (names != nullptr) {
        std::optional<std::string> match = names->Match(dir, step.name);
        found = match ? fstatat(dir, match->c_str(), &info, AT_SYMLINK_NOFOLLOW) : -1;
        if (match && found != 0 && errno == ENOENT) {
          match = names->Match(dir, step.name, true);  // gone since the folder was read
          found = match ? fstatat(dir, match->c_str(), &info, AT_SYMLINK_NOFOLLOW) : -1;
        }
        actual = match.value_or(step.name);
        if (!match) errno = ENOENT;
      } else {
        actual = MatchIgnoringCase(dir, step.name);
        found = fstatat(dir, actual.c_str(), &info, AT_SYMLINK_NOFOLLOW);
      }
    }
    const bool last = pending.empty();
    if (step.asked) path /= actual;
    if (found != 0) {
      const std::error_code why(errno, std::generic_category());
      if (!last || why != std::errc::no_such_file_or_directory) return fail(why);
      error = why;  // a file about to be made
      return FolderEntry{std::move(dirs.back()), std::move(actual), std::move(path)};
    }
    if (S_ISLNK(info.st_mode)) {
      if (links == LinkRule::kNone) {
        if (last) return FolderEntry{std::move(dirs.back()), std::move(actual), std::move(path)};
        return fail(FolderError::kThroughLink);
      }
      if (++linksFollowed > kMaxLinks) {
        return fail(std::make_error_code(std::errc::too_many_symbolic_link_levels));
      }
      const std::optional<std::string> target = ReadLink(dir, actual);
      if (!target) return fail(FolderError::kLeadsOutside);
      std::string_view rest = *target;
      if (rest.front() == '/') {
        if (!realRoot) {
          char* real = realpath(root.c_str(), nullptr);
          if (!real) return fail(FolderError::kLeadsOutside);
          realRoot = real;
          std::free(real);
        }
        const std::string& base = *realRoot;
        const bool below = rest.size() >= base.size() && rest.compare(0, base.size(), base) == 0 &&
                           (rest.size() == base.size() || rest[base.size()] == '/' || base == "/");
        if (!below) return fail(FolderError::kLeadsOutside);
        rest.remove_prefix(base.size());
        dirs.resize(1);
      }
      std::vector<Step> inserted;
      Split(rest, false, false, inserted);
      pending.insert(pending.begin(), inserted.begin(), inserted.end());
      if (pending.empty()) return fail(std::make_error_code(std::errc::is_a_directory));
      continue;
    }
    if (last) return FolderEntry{std::move(dirs.back()), std::move(actual), std::move(path)};
    if (!S_ISDIR(info.st_mode)) return fail(std::make_error_code(std::errc::not_a_directory));
    // A folder swapped for a link since it was looked at fails here (O_NOFOLLOW, O_DIRECTORY).
    FileDescriptor next(openat(dir, actual.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return fail(std::error_code(errno, std::generic_category()));
    dirs.push_back(std::move(next));
  }
  return fail(std::make_error_code(std::errc::no_such_file_or_directory));
}

std::optional<FolderEntry> WalkToPath(const fs::path& root, const fs::path& file, LinkRule links,
                                      std::error_code& error) {
  auto below = [](const fs::path& rel) {
    return !rel.empty() && !rel.is_absolute() && *rel.begin() != "..";
  };
  fs::path rel = file.lexically_normal().lexically_relative(root.lexically_normal());
  if (!below(rel)) {
    // Spelled from elsewhere (a relative folder, an absolute file): compared where they really
    // are. A link that made the file seem outside is walked again below, so it decides nothing.
    std::error_code ec;
    const fs::path realFile = fs::weakly_canonical(fs::absolute(file, ec), ec);
    const fs::path realRoot = fs::weakly_canonical(fs::absolute(root, ec), ec);
    rel = realFile.lexically_relative(realRoot);
    if (ec || !below(rel)) {
      error = FolderError::kLeadsOutside;
      return std::nullopt;
    }
  }
  return WalkFolder(root, rel.string(), links, false, error);
}

FileDescriptor OpenEntry(const FolderEntry& entry, int flags, std::error_code& error) {
  error.clear();
  FileDescriptor fd(
      openat(entry.dir.Get(), entry.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) {
    // Only a link swapped in since the walk meets O_NOFOLLOW here.
    error = errno == ELOOP ? std::error_code(FolderError::kThroughLink)
                           : std::error_code(errno, std::generic_category());
  }
  return fd;
}

}  // namespace twd3
