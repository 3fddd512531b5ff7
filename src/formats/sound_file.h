#pragma once

#include <cstdint>
#include <string>

#include "formats/image_file.h"

namespace twd3 {

// What a cue sheet's sound file holds, told from its first bytes.
enum class SoundFileKind {
  kCdAudio,           // 16-bit stereo PCM at 44.1 kHz, little-endian (WAVE, AIFF-C "sowt")
  kCdAudioBigEndian,  // the same, big-endian (AIFF, AIFF-C "NONE")
  kOther,             // anything else (MP3, Ogg, FLAC, other rates and sizes): decoded elsewhere
};

struct SoundFileLayout {
  SoundFileKind kind = SoundFileKind::kOther;
  uint64_t dataOffset = 0;  // where the samples start
  uint64_t dataBytes = 0;   // how many bytes of samples follow (within the file)
};

// Reads only the headers of the file's chunks; false, and why, when the file cannot be read.
bool ProbeSoundFile(const ImageFile& file, SoundFileLayout& layout, std::string& error);

}  // namespace twd3
