#include "platform/sdl/players/midi_file.h"

#include <system_error>

#include "formats/file_reading.h"
#include "formats/sound_files.h"

namespace twd3 {
namespace {

// Standard MIDI files of games are tens of kilobytes, the longest pieces a few hundred; a larger
// one is not read.
constexpr std::uintmax_t kMaxMidiBytes = 16u << 20;
// FluidSynth's player loads no file of more tracks (and says nothing of it to the program).
constexpr int kMaxTracks = 128;

}  // namespace

std::optional<std::vector<uint8_t>> ReadMidiFile(const std::filesystem::path& file,
                                                 const char* synth, std::string* why) {
  std::error_code error;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(file, kMaxMidiBytes, error);
  if (!bytes) {
    if (why) {
      *why = error == std::errc::file_too_large ? "it is larger than 16 MB" : error.message();
    }
    return std::nullopt;
  }
  return CheckMidiBytes(std::move(*bytes), synth, why);
}

std::optional<std::vector<uint8_t>> CheckMidiBytes(std::vector<uint8_t> bytes, const char* synth,
                                                   std::string* why) {
  if (bytes.size() > kMaxMidiBytes) {
    if (why) *why = "it is larger than 16 MB (" + std::to_string(bytes.size()) + " bytes)";
    return std::nullopt;
  }
  int tracks = 0;
  const auto midi = FindStandardMidi(bytes, &tracks, why);
  if (!midi) return std::nullopt;
  if (tracks > kMaxTracks) {
    if (why) {
      *why = "it has " + std::to_string(tracks) + " tracks, more than the " +
             std::to_string(kMaxTracks) + " " + synth + " plays";
    }
    return std::nullopt;
  }
  // An RMID file plays the standard MIDI file it wraps.
  if (midi->data() != bytes.data() || midi->size() != bytes.size()) {
    return std::vector<uint8_t>(midi->begin(), midi->end());
  }
  return bytes;
}

}  // namespace twd3
