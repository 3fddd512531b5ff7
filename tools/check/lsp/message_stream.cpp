#include "check/lsp/message_stream.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <optional>

namespace twd3 {

namespace {

constexpr size_t kChunk = 65536;
constexpr const char* kNoLength = "no Content-Length header";

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The body's length from a header block (without its final blank line), or why there is none.
std::optional<uint64_t> ContentLength(std::string_view headers, std::string& error) {
  std::optional<uint64_t> length;
  while (!headers.empty()) {
    const size_t eol = headers.find("\r\n");
    const std::string_view line = headers.substr(0, eol);
    headers.remove_prefix(eol == std::string_view::npos ? headers.size() : eol + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      error = "a header line without a name and a colon";
      return std::nullopt;
    }
    if (!SameName(Trim(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = Trim(line.substr(colon + 1));
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
      error = "Content-Length is not a number";
      return std::nullopt;
    }
    if (length && *length != n) {
      error = "two Content-Length headers that disagree";
      return std::nullopt;
    }
    length = n;
  }
  if (!length) error = kNoLength;
  return length;
}

}  // namespace

MessageReader::MessageReader(Source source, size_t maxBody)
    : source_(std::move(source)), maxBody_(maxBody) {}

bool MessageReader::Fill() {
  if (ended_) return false;
  // What was taken is dropped before the buffer grows, so it never holds more than one frame.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  const size_t old = buffer_.size();
  buffer_.resize(old + kChunk);
  const size_t got = source_(buffer_.data() + old, kChunk);
  buffer_.resize(old + std::min(got, kChunk));
  if (got == 0) ended_ = true;
  return got > 0;
}

void MessageReader::Resync(std::string_view rest) {
  // The next frame most likely begins at the next "Content-Length"; without one, the last bytes
  // are kept, as they may begin it.
  constexpr std::string_view kName = "Content-Length";
  const size_t next = rest.find(kName, 1);
  start_ += next != std::string_view::npos ? next : rest.size() - (kName.size() - 1);
}

MessageReader::Event MessageReader::Next() {
  using Kind = Event::Kind;
  for (;;) {
    // The rest of a refused body.
    while (skip_ > 0) {
      const size_t have = buffer_.size() - start_;
      const size_t n = std::min(have, skip_);
      start_ += n;
      skip_ -= n;
      if (skip_ > 0 && !Fill()) return {Kind::kEnd, {}};
    }
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    const size_t end = rest.find("\r\n\r\n");
    if (end == std::string_view::npos) {
      if (rest.size() > kMaxLspHeaderBytes) {
        Resync(rest);
        return {Kind::kBadFraming, "no end of the headers in " +
                                       std::to_string(kMaxLspHeaderBytes) + " bytes"};
      }
      if (!Fill()) {
        const bool leftover = buffer_.size() > start_ &&
                              Trim(std::string_view(buffer_).substr(start_)).find_first_not_of(
                                  "\r\n") != std::string_view::npos;
        start_ = buffer_.size();
        if (leftover) return {Kind::kBadFraming, "the input ended inside a header"};
        return {Kind::kEnd, {}};
      }
      continue;
    }
    if (end > kMaxLspHeaderBytes) {
      Resync(rest);
      return {Kind::kBadFraming, "a header block longer than " +
                                     std::to_string(kMaxLspHeaderBytes) + " bytes"};
    }
    std::string error;
    const std::optional<uint64_t> length = ContentLength(rest.substr(0, end), error);
    if (!length) {
      // Garbage before a frame's header runs into it: the frame is taken from its name on.
      const size_t again = error == kNoLength ? rest.substr(0, end).find("Content-Length", 1)
                                              : std::string_view::npos;
      start_ += again != std::string_view::npos ? again : end + 4;
      return {Kind::kBadFraming, error};
    }
    start_ += end + 4;
    if (*length > maxBody_) {
      skip_ = static_cast<size_t>(*length);
      // A length past any memory is passed over as far as the input goes.
      if (*length > SIZE_MAX / 2) skip_ = SIZE_MAX / 2;
      return {Kind::kTooLarge, "a message of " + std::to_string(*length) +
                                   " bytes; the most is " + std::to_string(maxBody_)};
    }
    const size_t size = static_cast<size_t>(*length);
    while (buffer_.size() - start_ < size) {
      if (!Fill()) {
        start_ = buffer_.size();
        return {Kind::kBadFraming, "the input ended inside a message"};
      }
    }
    Event event{Kind::kMessage, buffer_.substr(start_, size)};
    start_ += size;
    return event;
  }
}

std::string FrameMessage(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace twd3
