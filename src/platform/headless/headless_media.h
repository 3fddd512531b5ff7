#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/common/media_command_device.h"
#include "platform/media_device.h"

namespace twd3 {

// The media devices without sound: every command string and wave call is logged, and the
// devices answer as real ones would. The CD is the game folder's track files (no track files, no
// disc); a MIDI file or a movie opens when its file exists (a movie, as in the window, only inside
// the game folder); a playback ends only when the script says so (`EndMedia`) or it is stopped.
class HeadlessMedia final : public MediaDevice {
 public:
  // `log` may be null (nothing is logged); `errors` is told once that track files are missing.
  HeadlessMedia(FILE* log, std::filesystem::path gameDir, FILE* errors = stderr);

  // The device or alias `name` reports its playback as ended until it is played again.
  void EndMedia(const std::string& name) { commands_.EndMedia(name); }
  // The game is on this disc image: its table of tracks is the CD.
  void UseDiscImage(std::shared_ptr<const DiscImage> image) {
    commands_.UseDiscImage(std::move(image));
  }
  // The game is on this disc: its tracks are the CD, and its movies are named on it in place.
  void UseDiscGame(std::shared_ptr<const DiscGame> disc) { commands_.UseDiscGame(std::move(disc)); }
  void Flush();

  // Every CD volume set, in order (for tests of the fade).
  const std::vector<uint32_t>& VolumeChanges() const { return volumeChanges_; }

  MediaReply SendMedia(const std::string& command) override;
  uint32_t CdVolume() override { return volume_; }
  void SetCdVolume(uint32_t volume) override;
  uint64_t MovieWindowHandle() override { return 1; }
  using MediaDevice::PlayWave;
  void PlayWave(const std::vector<uint8_t>& wav, bool loop, const std::string& name) override;
  void StopWave() override;

 private:
  // Plays nothing; the commands only change the devices' state.
  class SilentPlayers final : public MediaPlayers {
   public:
    explicit SilentPlayers(HeadlessMedia& owner) : owner_(owner) {}
    bool LoadFile(MediaKind kind, const std::filesystem::path& file) override;

   private:
    HeadlessMedia& owner_;
  };

  void Log(const std::string& line);
  // A line on the errors' stream, once for each `key`.
  void WarnOnce(const std::string& key, const std::string& text);

  FILE* log_;
  FILE* errors_;
  std::filesystem::path gameDir_;
  std::set<std::string> told_;
  SilentPlayers silent_{*this};
  MediaCommandDevice commands_;
  uint32_t volume_ = 0xFFFFFFFF;
  std::vector<uint32_t> volumeChanges_;
};

}  // namespace twd3
