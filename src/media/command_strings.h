#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace twd3 {

// The media control strings that carry numbers and paths, and the reading of their replies.

// "seek cdaudio to " n.
std::string CdSeekCommand(int32_t track);
// "play cdaudio notify to " n + 1, with the 32-bit wrap of the number.
std::string CdPlayToCommand(int32_t track);
// "open " + path + " type sequencer alias midifile".
std::string MidiOpenCommand(std::string_view copyPath);
// "open %s\%s type avivideo alias myavi".
std::string MovieOpenCommand(std::string_view directory, std::string_view file);
// "window myavi handle %lu".
std::string MovieWindowCommand(uint64_t handle);

// A folder and a name joined by a backslash, unless the folder already ends in a separator.
std::string JoinFolderName(std::string_view folder, std::string_view name);

// A status reply means stopped exactly when it begins with "stopped"; no reply (the reply buffer
// left as it was) means not stopped.
bool IsStoppedReply(std::string_view reply);

// The CD volume at step j (0 … 254) of the fade: both channels scaled by (255 - j) / 255.
uint32_t FadeStepVolume(uint32_t volume, int step);

}  // namespace twd3
