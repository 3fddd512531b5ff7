#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace twd3 {

// An editor's message is a few kilobytes; a whole scenario sent on every change is at most the
// loader's 256 MB, and an editor that sends more is refused rather than believed.
inline constexpr size_t kMaxLspMessageBytes = size_t{64} << 20;
// Headers are two short lines; a header block longer than this is not a header at all.
inline constexpr size_t kMaxLspHeaderBytes = 8192;

// Reads the language server protocol's frames ("Content-Length: N" headers, a blank line, N bytes
// of JSON) from a byte source. A frame that cannot be read is reported and passed over, so one
// bad message never ends the session; only the source's end does.
class MessageReader {
 public:
  // Fills at most `size` bytes of `into`; 0 at the end of the input.
  using Source = std::function<size_t(char* into, size_t size)>;

  struct Event {
    enum class Kind { kMessage, kBadFraming, kTooLarge, kEnd };
    Kind kind = Kind::kEnd;
    // The message's body, or why the frame was refused.
    std::string text;
  };

  explicit MessageReader(Source source, size_t maxBody = kMaxLspMessageBytes);
  Event Next();

 private:
  bool Fill();
  // Passes over a header block too long to be one.
  void Resync(std::string_view rest);

  Source source_;
  size_t maxBody_;
  std::string buffer_;
  size_t start_ = 0;  // bytes of buffer_ already taken
  size_t skip_ = 0;   // bytes of a refused body still to pass over
  bool ended_ = false;
};

// One message framed for the protocol.
std::string FrameMessage(std::string_view body);

}  // namespace twd3
