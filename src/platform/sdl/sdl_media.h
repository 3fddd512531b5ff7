#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/common/media_command_device.h"
#include "platform/folder_walk.h"
#include "platform/frame.h"
#include "platform/media_device.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/disc_audio.h"
#include "platform/sdl/drive_audio.h"
#include "platform/sdl/player_loader.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace twd3 {

class MoviePlayer;

// The window's media devices: CD tracks from the game's track files and MIDI files (through
// FluidSynth) on SDL2_mixer's music stream, one wave sound on its own channel, and AVI movies
// drawn into the client picture. The command strings are answered by the layer both hosts share.
class SdlMedia final : public MediaDevice, private MediaPlayers {
 public:
  using Warn = std::function<void(const std::string&)>;
  using Show = std::function<void(const Rect&)>;

  SdlMedia(std::filesystem::path gameDir, Warn warn);
  ~SdlMedia() override;
  SdlMedia(const SdlMedia&) = delete;
  SdlMedia& operator=(const SdlMedia&) = delete;

  // Where movies are drawn, and how a drawn part is shown.
  void AttachScreen(ClientFrame& frame, Show show);
  // How a file given in a command string is named when it does not play (the game's name of a
  // temporary copy); without it, by its own name.
  using Namer = std::function<std::string(const std::filesystem::path&)>;
  void NameFilesWith(Namer namer) { namer_ = std::move(namer); }
  // Moves playback on (the next CD track, the movie's pictures). The result is how long the
  // caller may wait before the next call, or nothing when no playback needs it.
  std::optional<uint32_t> Service();
  // Stops everything and closes the sound card; before SDL itself shuts down.
  void Shutdown();
  // The game is on this disc image: its audio tracks are the CD (platform/sdl/disc_audio).
  void UseDiscImage(std::shared_ptr<const DiscImage> image) {
    commands_.UseDiscImage(std::move(image));
  }
  // The game is on this disc: its tracks are the CD as above, and its movies play from it in
  // place (named as the image's path, a "\\" and the game's name of the file).
  void UseDiscGame(std::shared_ptr<const DiscGame> disc) { commands_.UseDiscGame(std::move(disc)); }

  MediaReply SendMedia(const std::string& command) override;
  uint32_t CdVolume() override { return cdVolume_; }
  void SetCdVolume(uint32_t volume) override;
  // The player's volume setting, 0 to 100 percent, over all the game's sound.
  void SetVolume(int percent);
  uint64_t MovieWindowHandle() override { return 1; }
  using MediaDevice::PlayWave;
  void PlayWave(const std::vector<uint8_t>& wav, bool loop, const std::string& name) override;
  void StopWave() override;

  // Where the players' module is loaded from (the default: beside the program). Before the first
  // movie, MIDI file or compressed wave.
  void LoadPlayersFrom(std::filesystem::path module) {
    players_ = PlayerLoader(warn_, std::move(module));
  }

  // For tests and benchmarks: the movie's pictures shown and skipped so far.
  const MoviePlayer* Movie() const { return movie_.get(); }

 private:
  enum class MusicOwner { kNone, kCd, kMidi };
  struct MusicFree {
    void operator()(_Mix_Music* m) const;
  };
  struct ChunkFree {
    void operator()(Mix_Chunk* c) const;
  };
  using Music = std::unique_ptr<_Mix_Music, MusicFree>;

  void PlayCd(const CdDisc& disc, int first, int end) override;
  void StopCd() override;
  bool LoadFile(MediaKind kind, const std::filesystem::path& file) override;
  void PlayFile(MediaKind kind) override;
  void StopFile(MediaKind kind) override;
  void CloseFile(MediaKind kind) override;
  bool Ended(MediaKind kind) override;

  bool AudioReady();
  // Opens the movie for playing; nothing, with why, when it does not play.
  std::unique_ptr<MovieSource> OpenMovie(FileDescriptor fd, std::string* why);
  // The game's file `file` (a whole path) opened for reading, never outside the game folder;
  // otherwise nothing, and the `kind` of file and why are told once.
  FileDescriptor OpenInGameFolder(const std::filesystem::path& file, const char* kind);
  bool StartNextCdTrack();
  // A movie on the game's disc, read from the image as it plays.
  std::unique_ptr<MovieSource> OpenDiscMovie(const DiscGame::File& file, std::string* why);
  // Names, once each, the disc's sound files that did not decode.
  void TellUndecodable();
  bool MusicPlaying();
  void ApplyCdVolume();
  void WarnOnce(const std::string& key, const std::string& text);
  uint64_t NowMs() const;

  Warn warn_;
  Namer namer_;
  AudioOutput audio_;
  PlayerLoader players_;
  MediaCommandDevice commands_;
  ClientFrame* frame_ = nullptr;
  Show show_;
  std::set<std::string> told_;

  MusicOwner owner_ = MusicOwner::kNone;
  Music cdMusic_;
  std::vector<std::filesystem::path> cdQueue_;  // the tracks still to play, in order
  size_t cdNext_ = 0;
  uint32_t cdVolume_ = 0xFFFFFFFF;
  DiscAudio discAudio_;               // the CD when it is a disc image
  DriveAudio driveAudio_;             // the CD when it is the disc in a drive
  std::unique_ptr<MidiPlayer> midi_;  // from the first MIDI file on, while a soundfont exists

  std::unique_ptr<Mix_Chunk, ChunkFree> wave_;
  std::vector<uint8_t> waveSamples_;  // the converted sound the chunk plays from

  std::filesystem::path movieFile_;
  std::unique_ptr<MovieSource> movieDecoder_;  // opened, not yet playing
  std::unique_ptr<MoviePlayer> movie_;
};

}  // namespace twd3
