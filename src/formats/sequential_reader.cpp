#include "formats/sequential_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace twd3 {

SpanReader SpanReader::Own(std::vector<uint8_t> bytes) {
  SpanReader reader({});
  reader.kept_ = std::move(bytes);
  reader.bytes_ = reader.kept_;
  return reader;
}

SpanReader::SpanReader(SpanReader&& other) noexcept
    : kept_(std::move(other.kept_)), position_(other.position_) {
  // A vector's move keeps its buffer, so a span into it stays good.
  bytes_ = other.bytes_;
  other.bytes_ = {};
}

size_t SpanReader::Read(std::span<uint8_t> out) {
  const size_t n = std::min(out.size(), bytes_.size() - position_);
  if (n > 0) std::memcpy(out.data(), bytes_.data() + position_, n);
  position_ += n;
  return n;
}

size_t FileReader::Read(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(file_.Get(), out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t PrefixedReader::Read(std::span<uint8_t> out) {
  const size_t n = std::min(out.size(), first_.size());
  if (n > 0) std::memcpy(out.data(), first_.data(), n);
  first_ = first_.subspan(n);
  return n == out.size() ? n : n + rest_.Read(out.subspan(n));
}

}  // namespace twd3
