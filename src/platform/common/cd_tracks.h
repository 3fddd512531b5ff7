#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace twd3 {

// The music CD, ripped to files in the game folder: track02.ogg, track2.ogg, track_02.ogg or
// 02.ogg (also .flac, .mp3, .wav, in any case), in the folder itself or in cd/ or music/. Track 1
// is the disc's data track, so audio starts at track 2.
struct CdDisc {
  std::map<int, std::filesystem::path> tracks;  // audio tracks found, by number
  int lastTrack = 0;                            // 0: no disc

  bool Present() const { return lastTrack > 0; }
};

// The track number a file name stands for, if it follows one of the namings.
std::optional<int> CdTrackNumber(std::string_view fileName);

// The disc of the game folder `root`.
CdDisc FindCdTracks(const std::filesystem::path& root);

// What a game without track files is told, naming the files it looked for.
std::string NoCdTracksMessage();

}  // namespace twd3
