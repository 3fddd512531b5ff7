#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/sdl/players/player_module.h"

namespace twd3 {

// The players' module (twd3-media.so), loaded the first time a game needs a movie, a MIDI file or
// a compressed wave, and kept for the rest of the run: FFmpeg and FluidSynth keep state and
// threads of their own that must not lose their code. When it cannot be loaded, that is said
// once (the file and why) and every later ask gets nothing, so the game goes on without.
class PlayerLoader {
 public:
  using Warn = std::function<void(const std::string&)>;
  explicit PlayerLoader(Warn warn, std::filesystem::path module = DefaultModule())
      : warn_(std::move(warn)), module_(std::move(module)) {}

  // The players; null when the module could not be loaded.
  const PlayerModule* Get();
  // Why Get gave nothing ("" before it was asked or when it loaded).
  const std::string& Error() const { return error_; }

  // twd3-media.so in the folder of the running program.
  static std::filesystem::path DefaultModule();

 private:
  Warn warn_;
  std::filesystem::path module_;
  bool tried_ = false;
  const PlayerModule* players_ = nullptr;
  std::string error_;
};

}  // namespace twd3
