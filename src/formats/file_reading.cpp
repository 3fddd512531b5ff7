#include "formats/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <string>

namespace twd3 {
namespace {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

class Category : public std::error_category {
 public:
  const char* name() const noexcept override { return "twd3 file"; }
  std::string message(int value) const override {
    switch (static_cast<FileError>(value)) {
      case FileError::kNotRegular:
        return "not a regular file";
    }
    return "unknown error";
  }
};

// Why something a stat describes is not a regular file.
std::error_code NotRegular(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  return FileError::kNotRegular;
}

}  // namespace

const std::error_category& FileErrorCategory() {
  static const Category category;
  return category;
}

std::error_code make_error_code(FileError e) {
  return {static_cast<int>(e), FileErrorCategory()};
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int FileHandle::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void FileHandle::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<uint64_t> RegularFileSize(const std::filesystem::path& path, std::error_code& error) {
  error.clear();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = LastError();
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = NotRegular(info);
    return std::nullopt;
  }
  return static_cast<uint64_t>(info.st_size);
}

FileHandle OpenRegularFile(const std::filesystem::path& path, std::error_code& error) {
  if (!RegularFileSize(path, error)) return {};
  // O_NONBLOCK: a FIFO put in the file's place since the stat would otherwise wait for a writer.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) {
    error = LastError();
    return {};
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    error = LastError();
    return {};
  }
  if (!S_ISREG(info.st_mode)) {
    error = NotRegular(info);
    return {};
  }
  // Reading a regular file never waits anyway; the flag goes so that no reader is surprised.
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(int fd, uint64_t maxBytes,
                                                  std::error_code& error) {
  error.clear();
  const size_t cap =
      static_cast<size_t>(std::min<uint64_t>(maxBytes, std::numeric_limits<size_t>::max() / 2));
  // The size the file gives sizes the buffer, so that a file read whole costs one read.
  size_t expected = 0;
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = std::make_error_code(std::errc::is_a_directory);
      return std::nullopt;
    }
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (S_ISREG(info.st_mode) && at >= 0 && info.st_size > at) {
      const uint64_t left = static_cast<uint64_t>(info.st_size - at);
      if (left > cap) {
        error = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
      }
      expected = static_cast<size_t>(left);
    }
  }
  try {
    // One byte more than expected finds a file that grew since its size was taken.
    std::vector<uint8_t> bytes(expected + 1);
    size_t got = 0;
    for (;;) {
      if (got == bytes.size()) {
        if (got > cap) break;
        bytes.resize(std::min(cap + 1, got + std::max<size_t>(got, 65536)));
      }
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n > 0) {
        got += static_cast<size_t>(n);
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        error = LastError();
        return std::nullopt;
      }
    }
    if (got > cap) {
      error = std::make_error_code(std::errc::file_too_large);
      return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
  } catch (const std::bad_alloc&) {
    error = std::make_error_code(std::errc::not_enough_memory);
    return std::nullopt;
  }
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  uint64_t maxBytes, std::error_code& error) {
  const FileHandle file = OpenRegularFile(path, error);
  if (!file) return std::nullopt;
  return ReadWholeFile(file.Get(), maxBytes, error);
}

std::optional<std::vector<uint8_t>> ReadNamedFile(const std::filesystem::path& path,
                                                  uint64_t maxBytes, std::error_code& error) {
  const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    error = LastError();
    return std::nullopt;
  }
  return ReadWholeFile(file.Get(), maxBytes, error);
}

}  // namespace twd3
