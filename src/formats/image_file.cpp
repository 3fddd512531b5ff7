#include "formats/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "formats/sjis.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

class DiskFile final : public ImageFile {
 public:
  DiskFile(int fd, uint64_t size, fs::path path)
      : fd_(fd), size_(size), path_(std::move(path)), name_(DisplayName(path_)) {}
  ~DiskFile() override { close(fd_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  uint64_t Size() const override { return size_; }
  fs::path Path() const override { return path_; }

  bool ReadAt(uint64_t offset, std::span<uint8_t> out, std::string& error) const override {
    if (offset > size_ || out.size() > size_ - offset) {
      error = name_ + " ends at byte " + std::to_string(size_) + ", before the " +
              std::to_string(out.size()) + " bytes at " + std::to_string(offset);
      return false;
    }
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n =
          pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = name_ + ": " +
                (n < 0 ? std::generic_category().message(errno)
                       : "ends at byte " + std::to_string(offset + done) + " (it shrank)");
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
  fs::path path_;
  std::string name_;
};

class MemoryFile final : public ImageFile {
 public:
  explicit MemoryFile(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  explicit MemoryFile(std::vector<uint8_t> owned) : owned_(std::move(owned)), bytes_(owned_) {}

  uint64_t Size() const override { return bytes_.size(); }

  bool ReadAt(uint64_t offset, std::span<uint8_t> out, std::string& error) const override {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
      error = "the file ends at byte " + std::to_string(bytes_.size());
      return false;
    }
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
  }

 private:
  std::vector<uint8_t> owned_;
  std::span<const uint8_t> bytes_;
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

// The entry of `dir` named `part`: the exact spelling first, then any spelling of its letters.
std::optional<fs::path> MatchIn(const fs::path& dir, std::string_view part) {
  std::error_code ec;
  const fs::path exact = dir / std::string(part);
  if (fs::exists(exact, ec)) return exact;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (SameIgnoringCase(name, part)) return it->path();
  }
  return std::nullopt;
}

std::vector<std::string> Parts(std::string_view name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::optional<fs::path> FindSpelling(const fs::path& dir, std::string_view name) {
  std::vector<std::string> parts = Parts(name);
  if (parts.empty()) return std::nullopt;
  const bool absolute = name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
  bool leaves = absolute;
  for (const std::string& p : parts) leaves = leaves || p == "..";
  if (!leaves) {
    fs::path at = dir;
    bool found = true;
    for (const std::string& p : parts) {
      if (p == ".") continue;
      std::optional<fs::path> next = MatchIn(at, p);
      if (!next) {
        found = false;
        break;
      }
      at = *next;
    }
    std::error_code ec;
    if (found && fs::is_regular_file(at, ec)) return at;
  }
  if (parts.size() == 1 && !leaves) return std::nullopt;
  const std::string& last = parts.back();
  if (last == "." || last == "..") return std::nullopt;
  std::optional<fs::path> beside = MatchIn(dir, last);
  std::error_code ec;
  if (beside && fs::is_regular_file(*beside, ec)) return beside;
  return std::nullopt;
}

}  // namespace

std::string DisplayName(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(name.data()), name.size());
  return IsValidUtf8(bytes) ? name : SjisToUtf8(name);
}

std::unique_ptr<ImageFile> OpenImageFile(const fs::path& path, std::string& error) {
  // Not blocking on open keeps a named pipe from stalling us; it is refused below.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = DisplayName(path) + ": " + std::generic_category().message(errno);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = DisplayName(path) + ": not a regular file";
    return nullptr;
  }
  return std::make_unique<DiskFile>(fd, static_cast<uint64_t>(st.st_size), path);
}

std::unique_ptr<ImageFile> MemoryImageFile(std::span<const uint8_t> bytes) {
  return std::make_unique<MemoryFile>(bytes);
}

std::unique_ptr<ImageFile> MemoryImageFile(std::vector<uint8_t> bytes) {
  return std::make_unique<MemoryFile>(std::move(bytes));
}

bool ReadSmallFile(const fs::path& path, uint64_t maxBytes, std::vector<uint8_t>& out,
                   std::string& error) {
  std::unique_ptr<ImageFile> file = OpenImageFile(path, error);
  if (!file) return false;
  if (file->Size() > maxBytes) {
    error = DisplayName(path) + " is too large (" + std::to_string(file->Size()) +
            " bytes) for what it claims to be";
    return false;
  }
  out.resize(file->Size());
  return file->ReadAt(0, out, error);
}

std::optional<fs::path> FindBeside(const fs::path& sheet, std::string_view name) {
  const fs::path dir = sheet.has_parent_path() ? sheet.parent_path() : fs::path(".");
  if (std::optional<fs::path> found = FindSpelling(dir, name)) return found;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(name.data()), name.size());
  if (!IsValidUtf8(bytes)) return FindSpelling(dir, SjisToUtf8(name));
  return std::nullopt;
}

ImageFileOpener FilesBeside(const fs::path& sheet) {
  return [sheet](std::string_view name, std::string& error) -> std::unique_ptr<ImageFile> {
    std::optional<fs::path> path = FindBeside(sheet, name);
    if (!path) {
      const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(name.data()),
                                           name.size());
      error = (IsValidUtf8(bytes) ? std::string(name) : SjisToUtf8(name)) + " is not beside " +
              DisplayName(sheet);
      return nullptr;
    }
    return OpenImageFile(*path, error);
  };
}

}  // namespace twd3
