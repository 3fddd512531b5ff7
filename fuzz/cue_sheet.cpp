// Cue sheets: the text parsed, the disc built over files in memory (a name ending in "wav" opens
// a WAVE file, one starting with "missing" nothing, any other 60 raw sectors; compressed sound
// measured as 45 sectors long), and its sectors read at every edge.

#include "formats/cue_sheet.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "disc_reads.h"

namespace {

const std::vector<uint8_t>& WaveFile() {
  static const std::vector<uint8_t> bytes = [] {
    const std::vector<uint8_t>& pcm = twd3::fuzz::SectorFile();
    std::vector<uint8_t> w = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                              'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                              2,   0,   0x44, 0xac, 0,   0,   0x10, 0xb1, 2,   0,   4,
                              0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    const uint32_t n = 30 * 2352;
    std::memcpy(&w[40], &n, 4);
    w.insert(w.end(), pcm.begin(), pcm.begin() + n);
    return w;
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twd3::CueSheet sheet;
  std::string error;
  if (!twd3::ParseCueSheet({reinterpret_cast<const char*>(data), size}, sheet, error)) return 0;
  const twd3::ImageFileOpener open = [](std::string_view name,
                                        std::string& why) -> std::unique_ptr<twd3::ImageFile> {
    if (name.starts_with("missing")) {
      why = "missing";
      return nullptr;
    }
    if (name.ends_with("wav")) return twd3::MemoryImageFile(std::span(WaveFile()));
    return twd3::MemoryImageFile(std::span(twd3::fuzz::SectorFile()));
  };
  twd3::CueOptions options;
  options.soundFrames = [](const twd3::DiscFile&) { return std::optional<int64_t>(45); };
  std::unique_ptr<twd3::DiscImage> disc =
      twd3::BuildCueImage(sheet, "fuzz.cue", open, size % 2 ? options : twd3::CueOptions{}, error);
  if (disc) twd3::fuzz::ReadEdges(*disc);
  return 0;
}
