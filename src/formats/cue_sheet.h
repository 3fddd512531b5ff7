#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/disc_image.h"
#include "formats/image_file.h"

namespace twd3 {

// How a cue sheet's FILE keeps its sectors.
enum class CueFileType {
  kBinary,    // raw sectors; CD-DA little-endian
  kMotorola,  // raw sectors; CD-DA big-endian
  kSound,     // a sound file (WAVE, AIFF, MP3, OGG, FLAC …): its audio, told by its content
};

struct CueFile {
  std::string name;  // as the sheet writes it (quotes removed)
  CueFileType type = CueFileType::kBinary;
  std::string typeWord;  // as written, upper case
  int line = 0;
};

struct CueIndex {
  int number = 0;     // 0..99
  int64_t frame = 0;  // from the start of its file, in 1/75 s
  int file = 0;       // index into CueSheet::files: the FILE above the INDEX line
  int line = 0;
};

struct CueTrack {
  int number = 0;
  TrackMode mode = TrackMode::kAudio;
  SectorFormat storage = SectorFormat::kRaw;
  uint32_t sectorSize = kRawSectorBytes;
  int64_t pregap = 0;   // PREGAP: silence before the track, in no file
  int64_t postgap = 0;  // POSTGAP: silence after it
  std::vector<CueIndex> indexes;
  int line = 0;
};

struct CueSheet {
  std::vector<CueFile> files;
  std::vector<CueTrack> tracks;
};

// Reads the sheet's text (UTF-8 with or without a byte-order mark, or Shift_JIS; lines ended by
// CR, LF or both; keywords in any case). Lines it does not need (REM, TITLE, FLAGS …) are skipped.
// On failure `error` says which line and what was wrong.
bool ParseCueSheet(std::string_view text, CueSheet& sheet, std::string& error);

struct CueOptions {
  // The length, in 1/75 s, of a compressed sound file's audio; the media layer, which decodes
  // them, can tell. Without it the last track kept in such a file has no known length.
  std::function<std::optional<int64_t>(const DiscFile& file)> soundFrames;
};

// The disc a parsed sheet describes, its files opened through `open`. Sector 0 is the first
// sector of the first file; PREGAP and POSTGAP add silence; a track's sectors may run on from one
// file into the next.
std::unique_ptr<DiscImage> BuildCueImage(const CueSheet& sheet, std::string_view sheetName,
                                         const ImageFileOpener& open, const CueOptions& options,
                                         std::string& error);
// Reads the .cue at `path`, its files looked up beside it.
std::unique_ptr<DiscImage> OpenCueImage(const std::filesystem::path& path, std::string& error,
                                        const CueOptions& options = {});

}  // namespace twd3
