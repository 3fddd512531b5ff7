// The media control string parser, and the headless device answering the parsed commands.
#include "platform/common/media_control.h"

#include <string>
#include <string_view>

#include "platform/headless/headless_media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // A device without a game folder: no disc, nothing logged, nothing told.
  static twd3::HeadlessMedia media(nullptr, "/nonexistent-twd3-fuzz", nullptr);
  if (auto parsed = twd3::ParseMediaCommand(text)) {
    twd3::KindOfOpen(*parsed);
    twd3::MediaFilePath(parsed->element);
  }
  // Each line a command, so that sequences reach the device's states.
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    media.SendMedia(std::string(text.substr(start, end - start)));
    start = end + 1;
  }
  return 0;
}
