/*
 * Feeds FFmpeg from memory, a file descriptor or a reader function through one pair of callbacks.
 * Each factory sets its source, then MakeIo builds the AVIOContext, which hands the object back to
 * Read and Seek as its opaque pointer. Memory and the reader keep their place in pos_, while a
 * descriptor's place is kept by the system. Read adds what it delivers to read_ and stops at
 * limit_.
 */
#include "platform/sdl/players/ffmpeg_input.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace twd3 {
namespace {

constexpr int kBufferSize = 32768;

}  // namespace

std::unique_ptr<FfmpegInput> FfmpegInput::FromMemory(std::span<const uint8_t> bytes) {
  std::unique_ptr<FfmpegInput> input(new FfmpegInput());
  input->memory_ = bytes;
  if (!input->MakeIo()) return nullptr;
  return input;
}

std::unique_ptr<FfmpegInput> FfmpegInput::FromDescriptor(int fd) {
  if (fd < 0) return nullptr;
  std::unique_ptr<FfmpegInput> input(new FfmpegInput());
  // Owned from here on: if MakeIo fails, the destructor closes it.
  input->fd_ = fd;
  if (!input->MakeIo()) return nullptr;
  return input;
}

std::unique_ptr<FfmpegInput> FfmpegInput::FromReader(uint64_t size, ReadAt read) {
  if (!read) return nullptr;
  std::unique_ptr<FfmpegInput> input(new FfmpegInput());
  input->reader_ = std::move(read);
  input->readerSize_ = size;
  if (!input->MakeIo()) return nullptr;
  return input;
}

FfmpegInput::~FfmpegInput() {
  // FFmpeg may have replaced the buffer MakeIo gave it, so the context's current one is freed;
  // avio_context_free does not free it.
  if (io_) av_freep(&io_->buffer);
  avio_context_free(&io_);
  if (fd_ >= 0) close(fd_);
}

bool FfmpegInput::MakeIo() {
  auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
  if (!buffer) return false;
  io_ = avio_alloc_context(buffer, kBufferSize, 0, this, &FfmpegInput::Read, nullptr,
                           &FfmpegInput::Seek);
  // Without a context nothing else owns the buffer.
  if (!io_) av_free(buffer);
  return io_ != nullptr;
}

int FfmpegInput::Read(void* self, uint8_t* buf, int size) {
  auto* in = static_cast<FfmpegInput*>(self);
  // Bytes read again after a seek back count again. With 10 bytes left under the limit, a request
  // for 32768 gets 10, and the next one sets limited_ and meets the end.
  if (in->read_ >= in->limit_) {
    in->limited_ = true;
    return AVERROR_EOF;
  }
  const size_t wanted =
      static_cast<size_t>(std::min<uint64_t>(std::max(size, 0), in->limit_ - in->read_));
  if (in->reader_) {
    // Seek keeps pos_ within the file, so this subtraction cannot wrap.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(in->readerSize_ - in->pos_, wanted));
    if (n == 0) return AVERROR_EOF;
    std::string error;
    if (!in->reader_(in->pos_, {buf, n}, error)) {
      if (in->readError_.empty()) in->readError_ = error;
      return AVERROR(EIO);
    }
    in->pos_ += n;
    in->read_ += n;
    return static_cast<int>(n);
  }
  if (in->fd_ < 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(in->memory_.size() - in->pos_, wanted));
    if (n == 0) return AVERROR_EOF;
    std::memcpy(buf, in->memory_.data() + in->pos_, n);
    in->pos_ += n;
    in->read_ += n;
    return static_cast<int>(n);
  }
  for (;;) {
    const ssize_t n = read(in->fd_, buf, wanted);
    if (n > 0) {
      in->read_ += static_cast<uint64_t>(n);
      return static_cast<int>(n);
    }
    if (n == 0) return AVERROR_EOF;
    if (errno != EINTR) return AVERROR(errno);
  }
}

int64_t FfmpegInput::Seek(void* self, int64_t offset, int whence) {
  auto* in = static_cast<FfmpegInput*>(self);
  if (in->fd_ >= 0) {
    if (whence & AVSEEK_SIZE) {
      struct stat info {};
      return fstat(in->fd_, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
    }
    const off_t at = lseek(in->fd_, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? -1 : static_cast<int64_t>(at);
  }
  const int64_t size =
      static_cast<int64_t>(in->reader_ ? in->readerSize_ : uint64_t{in->memory_.size()});
  if (whence & AVSEEK_SIZE) return size;
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<int64_t>(in->pos_);
      break;
    case SEEK_END:
      base = size;
      break;
    default:
      return -1;
  }
  // An offset far outside the file is refused before it is added. At 900 of 1000 bytes, a step of
  // 200 gives 1100 and fails with pos_ unmoved; 1000 itself is allowed, and the next read meets
  // the end.
  if (offset > size || offset < -size) return -1;
  const int64_t target = base + offset;
  if (target < 0 || target > size) return -1;
  in->pos_ = static_cast<uint64_t>(target);
  return target;
}

}  // namespace twd3
