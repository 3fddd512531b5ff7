// Alcohol .mds descriptors: parsed, the disc built over an .mdf of 60 raw sectors in memory (any
// name the descriptor gives), and its sectors read at every edge.

#include "formats/alcohol_mds.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "disc_reads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twd3::MdsDescriptor mds;
  std::string error;
  if (!twd3::ParseMds(std::span(data, size), mds, error)) return 0;
  const twd3::ImageFileOpener open = [](std::string_view, std::string&) {
    return twd3::MemoryImageFile(std::span(twd3::fuzz::SectorFile()));
  };
  std::unique_ptr<twd3::DiscImage> disc = twd3::BuildMdsImage(mds, "fuzz.mds", open, error);
  if (disc) twd3::fuzz::ReadEdges(*disc);
  return 0;
}
