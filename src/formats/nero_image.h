#pragma once

#include <memory>
#include <string>

#include "formats/disc_image.h"

namespace twd3 {

// A Nero Burning ROM image (.nrg): the sectors, then a chain of chunks that the footer in the
// file's last 8 ("NERO", 32-bit offsets) or 12 bytes ("NER5", 64-bit) points to. The tracks come
// from the disc-at-once chunk (DAOI, DAOX: each track's sector size and where its pregap, INDEX 01
// and end lie in the file) or the track-at-once one (ETNF, ETN2: each track's place in the file,
// its mode and its start); the other chunks (the cue sheet, CD-TEXT, sessions, media type) are
// not needed. Every offset and count is checked before it is followed; a fault is told as a Nero
// image's.
bool IsNeroImage(const ImageFile& file);
std::unique_ptr<DiscImage> ReadNeroImage(DiscFile file, std::string& error);

}  // namespace twd3
