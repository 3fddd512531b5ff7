#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/common/cd_tracks.h"
#include "platform/common/media_control.h"
#include "platform/disc_game.h"
#include "platform/media_device.h"

namespace twd3 {

// What a host's players do with the commands that passed the checks: the headless host plays
// nothing, the window plays sound and movies. Each kind of device plays one thing at a time.
class MediaPlayers {
 public:
  virtual ~MediaPlayers() = default;

  // Plays the disc's tracks `first` up to (not including) `end`, one after another.
  virtual void PlayCd(const CdDisc&, int /*first*/, int /*end*/) {}
  virtual void StopCd() {}
  // A MIDI file or a movie; false when it cannot be played (the open then fails).
  virtual bool LoadFile(MediaKind, const std::filesystem::path&) { return true; }
  virtual void PlayFile(MediaKind) {}
  virtual void StopFile(MediaKind) {}
  virtual void CloseFile(MediaKind) {}
  // True once the playback of that kind has reached its end by itself.
  virtual bool Ended(MediaKind) { return false; }
};

// The devices' answers to the command strings, shared by both hosts: the open names and their
// state, the disc of the game folder, the CD position and the checks of positions, and the
// "stopped" reply. The players only start and stop what this layer decided.
class MediaCommandDevice {
 public:
  using Warn = std::function<void(const std::string&)>;

  // `warn` hears once that a game asking for the CD has no track files (may be empty).
  MediaCommandDevice(MediaPlayers& players, std::filesystem::path gameDir, Warn warn)
      : players_(players), gameDir_(std::move(gameDir)), warn_(std::move(warn)) {}

  MediaReply Send(const std::string& command);

  // The device or alias `name` reports its playback as ended until it is played again.
  void EndMedia(const std::string& name);

  const CdDisc& Disc();
  // The game is on this disc image: its table of tracks is the CD, in place of track files.
  void UseDiscImage(std::shared_ptr<const DiscImage> image);
  const std::filesystem::path& GameDir() const { return gameDir_; }
  // The game is on this disc: its audio tracks are the CD, and a file named below the image's
  // path (the image, a "\" and the game's name of a file) is read from the disc in place.
  void UseDiscGame(std::shared_ptr<const DiscGame> disc);
  const std::shared_ptr<const DiscGame>& DiscGameInUse() const { return discGame_; }
  // The disc's regular file that `path` names that way, if any.
  std::optional<DiscGame::File> FindOnDisc(const std::filesystem::path& path) const;

 private:
  MediaError Run(const MediaCommand& c, std::string& reply);
  MediaError Open(const MediaCommand& c);
  MediaError Play(const MediaCommand& c, MediaSessions::Session& s);
  void Stop(MediaSessions::Session& s);
  void Poll(MediaSessions::Session& s);

  MediaPlayers& players_;
  std::filesystem::path gameDir_;
  Warn warn_;
  std::optional<CdDisc> disc_;
  std::shared_ptr<const DiscImage> image_;
  std::shared_ptr<const DiscGame> discGame_;
  bool toldNoDisc_ = false;
  MediaSessions sessions_;
  int cdPosition_ = 1;  // the track the CD plays from
};

}  // namespace twd3
