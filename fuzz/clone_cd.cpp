// CloneCD .ccd files: parsed, the disc built over an .img of 60 raw sectors in memory, and its
// sectors read at every edge.

#include "formats/clone_cd.h"

#include <cstddef>
#include <cstdint>

#include "disc_reads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twd3::CloneCdToc toc;
  std::string error;
  if (!twd3::ParseCloneCd({reinterpret_cast<const char*>(data), size}, toc, error)) return 0;
  std::unique_ptr<twd3::DiscImage> disc = twd3::BuildCloneCdImage(
      toc, "fuzz.ccd", {"fuzz.img", twd3::MemoryImageFile(std::span(twd3::fuzz::SectorFile()))},
      error);
  if (disc) twd3::fuzz::ReadEdges(*disc);
  return 0;
}
