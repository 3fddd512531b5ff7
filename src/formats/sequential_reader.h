#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/file_reading.h"

namespace twd3 {

// A file's bytes read once from its start, as a decoder takes them: a picture is decoded from the
// file as it is read, never holding the file and the picture at once.
class SequentialReader {
 public:
  virtual ~SequentialReader() = default;
  // Fills `out` from where the last read ended; fewer bytes only at the end or on an error.
  virtual size_t Read(std::span<uint8_t> out) = 0;
  // The whole size, as it was when the reader was made.
  virtual uint64_t Size() const = 0;
};

// Bytes in memory, borrowed, or kept with `Own`.
class SpanReader final : public SequentialReader {
 public:
  explicit SpanReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  static SpanReader Own(std::vector<uint8_t> bytes);
  SpanReader(SpanReader&& other) noexcept;
  SpanReader& operator=(SpanReader&&) = delete;

  size_t Read(std::span<uint8_t> out) override;
  uint64_t Size() const override { return bytes_.size(); }

 private:
  std::vector<uint8_t> kept_;
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// A regular file already open, read from its start (the descriptor is the reader's).
class FileReader final : public SequentialReader {
 public:
  FileReader(FileHandle file, uint64_t size) : file_(std::move(file)), size_(size) {}

  size_t Read(std::span<uint8_t> out) override;
  uint64_t Size() const override { return size_; }

 private:
  FileHandle file_;
  uint64_t size_;
};

// `first` (bytes already taken from `rest` to look at them), then the rest.
class PrefixedReader final : public SequentialReader {
 public:
  PrefixedReader(std::span<const uint8_t> first, SequentialReader& rest)
      : first_(first), rest_(rest) {}

  size_t Read(std::span<uint8_t> out) override;
  uint64_t Size() const override { return rest_.Size(); }

 private:
  std::span<const uint8_t> first_;
  SequentialReader& rest_;
};

}  // namespace twd3
