// Nero .nrg images: the input is the chain of chunks after 60 raw sectors, the footer (version 2
// when the input's first byte is even, else version 1) pointing at it; the disc built from its
// table and its sectors read at every edge.

#include "formats/nero_image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "disc_reads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image = twd3::fuzz::SectorFile();
  const uint64_t chunks = image.size();
  image.insert(image.end(), data, data + size);
  const bool version2 = size == 0 || data[0] % 2 == 0;
  const char* id = version2 ? "NER5" : "NERO";
  image.insert(image.end(), id, id + 4);
  for (int i = version2 ? 7 : 3; i >= 0; --i)
    image.push_back(static_cast<uint8_t>(chunks >> (8 * i)));
  std::string error;
  std::unique_ptr<twd3::DiscImage> disc =
      twd3::ReadNeroImage({"fuzz.nrg", twd3::MemoryImageFile(std::move(image))}, error);
  if (disc) twd3::fuzz::ReadEdges(*disc);
  return 0;
}
