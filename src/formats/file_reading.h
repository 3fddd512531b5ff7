#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace twd3 {

// Reading the files that come from outside (a game's folder, the player's settings): only regular
// files are opened, and opening never waits (a FIFO or a device under a known name would hold the
// program for ever); no file is read past the size its format can need, so that a huge or sparse
// file costs nothing; and running out of memory is an error like any other.

// Why a file was refused beyond what errno says.
enum class FileError {
  kNotRegular = 1,  // a FIFO, a socket or a device under the name
};
const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError e);

// A file descriptor, closed with the object.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Hands the descriptor over; the object no longer closes it.
  int Release();
  void Reset();

 private:
  int fd_ = -1;
};

// The regular file `path`, opened for reading without waiting; otherwise an empty handle and why:
// the errors of stat and open, EISDIR for a folder, FileError::kNotRegular for anything else
// (which is never opened, as opening a device may already do something).
FileHandle OpenRegularFile(const std::filesystem::path& path, std::error_code& error);
// The size of the regular file `path`, with the errors of OpenRegularFile; nothing is opened.
std::optional<uint64_t> RegularFileSize(const std::filesystem::path& path, std::error_code& error);

// The whole regular file `path` if it holds at most `maxBytes` bytes; otherwise nothing and why:
// the errors of OpenRegularFile, EFBIG for a larger file (also one that grows past the cap while
// it is read), ENOMEM when memory runs out, or the error of the read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  uint64_t maxBytes, std::error_code& error);
// The same for a file the user named on the command line, which may also be a pipe from the shell
// (bash's <(...)), and is opened as it is.
std::optional<std::vector<uint8_t>> ReadNamedFile(const std::filesystem::path& path,
                                                  uint64_t maxBytes, std::error_code& error);
// The same for a file already open, read from where it stands to its end.
std::optional<std::vector<uint8_t>> ReadWholeFile(int fd, uint64_t maxBytes,
                                                  std::error_code& error);

}  // namespace twd3

template <>
struct std::is_error_code_enum<twd3::FileError> : std::true_type {};
