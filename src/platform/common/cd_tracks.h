#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/disc_image.h"

namespace twd3 {

// The music CD, ripped to files in the game folder: track02.ogg, track2.ogg, track_02.ogg or
// 02.ogg (also .flac, .mp3, .wav, in any case), in the folder itself or in cd/ or music/. Track 1
// is the disc's data track, so audio starts at track 2.
//
// Or the disc image the game is on: its table of tracks is the disc, and its audio tracks play
// from it (`image` set, `tracks` empty).
struct CdDisc {
  std::map<int, std::filesystem::path> tracks;  // audio tracks found, by number
  int lastTrack = 0;                            // 0: no disc
  std::shared_ptr<const DiscImage> image;

  bool Present() const { return lastTrack > 0; }
};

// The track number a file name stands for, if it follows one of the namings.
std::optional<int> CdTrackNumber(std::string_view fileName);

// The disc of the game folder `root`.
CdDisc FindCdTracks(const std::filesystem::path& root);

// The disc of an image: present when it has an audio track.
CdDisc ImageCdDisc(std::shared_ptr<const DiscImage> image);

// Where the audio of tracks `first` up to (not including) `end` of an image lies: runs of
// sectors, data tracks left out, each track from its INDEX 01 to the next track's (the gap
// between two tracks is heard at the end of the first, as a drive plays it).
struct CdAudioRun {
  int track = 0;
  int32_t lba = 0;
  int32_t count = 0;
  SectorFormat format = SectorFormat::kRaw;  // kDecodedElsewhere: the sound file `file` holds it
  int file = -1;
  int64_t audioFrame = 0;  // where the run starts in that file's audio, in 1/75 s
  // The last track of a sound file whose length nobody measured: it plays to the file's end.
  bool toFileEnd = false;
};
std::vector<CdAudioRun> ImageAudioRuns(const DiscImage& image, int first, int end);

// What a game without track files is told, naming the files it looked for.
std::string NoCdTracksMessage();

}  // namespace twd3
