/*
 * Builds media control strings, reads status replies and computes fade volumes; the functions keep
 * no state, so sending and timing stay with the caller.
 */
#include "media/command_strings.h"

namespace twd3 {

std::string CdSeekCommand(int32_t track) {
  return "seek cdaudio to " + std::to_string(track);
}

std::string CdPlayToCommand(int32_t track) {
  // Added as unsigned because signed overflow is undefined; 2147483647 becomes -2147483648.
  const auto next = static_cast<int32_t>(static_cast<uint32_t>(track) + 1u);
  return "play cdaudio notify to " + std::to_string(next);
}

std::string MidiOpenCommand(std::string_view copyPath) {
  return "open " + std::string(copyPath) + " type sequencer alias midifile";
}

std::string MovieOpenCommand(std::string_view directory, std::string_view file) {
  return "open " + std::string(directory) + "\\" + std::string(file) + " type avivideo alias myavi";
}

std::string MovieWindowCommand(uint64_t handle) {
  return "window myavi handle " + std::to_string(handle);
}

std::string JoinFolderName(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  path += name;
  return path;
}

bool IsStoppedReply(std::string_view reply) {
  // substr clamps to the length, so an empty or short reply just compares unequal.
  return reply.substr(0, 7) == "stopped";
}

uint32_t FadeStepVolume(uint32_t volume, int step) {
  // The low and high 16 bits are separate channels; at step 254 keep is 1, so 0xFFFF becomes 257.
  const uint32_t keep = 255u - static_cast<uint32_t>(step);
  const uint32_t left = (volume & 0xFFFFu) * keep / 255u;
  const uint32_t right = (volume >> 16) * keep / 255u;
  return left | right << 16;
}

}  // namespace twd3
