#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct AVIOContext;

namespace twd3 {

// Where FFmpeg reads a file from, through an AVIOContext of our own: bytes in memory (which must
// outlive the input), an open file (which the input owns and closes) or a reader of a file that
// lies elsewhere (inside a disc image). It counts the bytes read.
class FfmpegInput {
 public:
  static std::unique_ptr<FfmpegInput> FromMemory(std::span<const uint8_t> bytes);
  // Nothing when `fd` is not open.
  static std::unique_ptr<FfmpegInput> FromDescriptor(int fd);
  // `read` fills the whole of `out` from `offset` of a file of `size` bytes, or says why not;
  // it is called with offsets and lengths inside the file only.
  using ReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> out, std::string& error)>;
  static std::unique_ptr<FfmpegInput> FromReader(uint64_t size, ReadAt read);
  ~FfmpegInput();
  FfmpegInput(const FfmpegInput&) = delete;
  FfmpegInput& operator=(const FfmpegInput&) = delete;

  // For the format context's `pb` (with AVFMT_FLAG_CUSTOM_IO); null when it could not be made.
  AVIOContext* Io() const { return io_; }
  // Every byte handed to FFmpeg so far.
  uint64_t BytesRead() const { return read_; }
  // From here on at most `bytes` more are handed over; reads beyond meet the end of the file.
  // FFmpeg scans a damaged file byte by byte for as long as it lasts, so a file followed by
  // gigabytes of anything holds its reader for seconds; a limit bounds that work.
  void LimitReading(uint64_t bytes) {
    limit_ = read_ + bytes;
    limited_ = false;
  }
  void Unlimit() {
    limit_ = UINT64_MAX;
    limited_ = false;
  }
  // Whether a read met the limit since it was set.
  bool Limited() const { return limited_; }
  // Why the reader failed, once; empty when it has not.
  std::string TakeReadError() { return std::move(readError_); }

 private:
  FfmpegInput() = default;
  bool MakeIo();
  static int Read(void* self, uint8_t* buf, int size);
  static int64_t Seek(void* self, int64_t offset, int whence);

  std::span<const uint8_t> memory_;
  ReadAt reader_;
  uint64_t readerSize_ = 0;
  std::string readError_;
  uint64_t pos_ = 0;
  int fd_ = -1;
  AVIOContext* io_ = nullptr;
  uint64_t read_ = 0;
  uint64_t limit_ = UINT64_MAX;
  bool limited_ = false;
};

}  // namespace twd3
