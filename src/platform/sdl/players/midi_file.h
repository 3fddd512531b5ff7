#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace twd3 {

// The MIDI file a synthesizer is given, read and refused alike by each of them, so that a game's
// music plays (or is refused, with why) the same whichever synthesizer the build has: a standard
// MIDI file, or the one a RIFF RMID file wraps, of at most 16 MB and 128 tracks (as many as
// FluidSynth loads). `synth` names the synthesizer in the refusal of a file of more tracks.
std::optional<std::vector<uint8_t>> ReadMidiFile(const std::filesystem::path& file,
                                                 const char* synth, std::string* why);
std::optional<std::vector<uint8_t>> CheckMidiBytes(std::vector<uint8_t> bytes, const char* synth,
                                                   std::string* why);

}  // namespace twd3
