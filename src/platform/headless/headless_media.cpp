#include "platform/headless/headless_media.h"

#include "formats/sound_files.h"
#include "platform/folder_walk.h"

namespace twd3 {

void HeadlessMedia::Log(const std::string& line) {
  if (!log_) return;
  std::fputs(line.c_str(), log_);
  std::fputc('\n', log_);
  std::fflush(log_);
}

void HeadlessMedia::Flush() {
  if (log_) std::fflush(log_);
}

HeadlessMedia::HeadlessMedia(FILE* log, std::filesystem::path gameDir, FILE* errors)
    : log_(log),
      errors_(errors),
      gameDir_(gameDir),
      commands_(silent_, std::move(gameDir), [errors](const std::string& text) {
        if (!errors) return;
        std::fprintf(errors, "%s\n", text.c_str());
        std::fflush(errors);
      }) {}

void HeadlessMedia::WarnOnce(const std::string& key, const std::string& text) {
  if (!errors_ || !told_.insert(key).second) return;
  std::fprintf(errors_, "%s\n", text.c_str());
  std::fflush(errors_);
}

bool HeadlessMedia::SilentPlayers::LoadFile(MediaKind kind, const std::filesystem::path& file) {
  if (kind != MediaKind::kVideo || owner_.commands_.FindOnDisc(file)) return true;
  std::error_code error;
  WalkToPath(owner_.gameDir_, file, LinkRule::kStayInside, error);
  if (error != FolderError::kLeadsOutside) return true;
  owner_.WarnOnce(file.string(),
                  "twd3: the movie " + file.string() + " lies outside the game folder");
  return false;
}

void HeadlessMedia::SetCdVolume(uint32_t volume) {
  volume_ = volume;
  volumeChanges_.push_back(volume);
}

void HeadlessMedia::PlayWave(const std::vector<uint8_t>& wav, bool loop, const std::string& name) {
  Log(loop ? "sound loop" : "sound once");
  // What the window would say of a sound whose header it cannot play (the window also names a
  // sound whose data does not decode, which only playing it finds).
  std::string why;
  if (!wav.empty() && !ReadWaveFormat(wav, &why)) {
    WarnOnce("sound " + name, (name.empty() ? "twd3: a sound" : "twd3: the sound " + name) +
                                  " does not play: " + why);
  }
}

void HeadlessMedia::StopWave() {
  Log("sound stop");
}

MediaReply HeadlessMedia::SendMedia(const std::string& command) {
  Log(command);
  return commands_.Send(command);
}

}  // namespace twd3
