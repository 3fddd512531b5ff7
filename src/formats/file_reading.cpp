#include "formats/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

namespace twd3 {
namespace {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace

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
  return ReadNamedFile(path, maxBytes, error);
}

std::optional<std::vector<uint8_t>> ReadNamedFile(const std::filesystem::path& path,
                                                  uint64_t maxBytes, std::error_code& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = LastError();
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(fd, maxBytes, error);
  ::close(fd);
  return bytes;
}

}  // namespace twd3
