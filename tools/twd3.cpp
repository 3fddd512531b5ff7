// twd3: plays the game in GAME_DIR (default: the current directory) in a window.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/engine_app.h"
#include "platform/sdl/sdl_host.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: twd3 [--scale N] [GAME_DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  twd3::SdlHost::Options options;
  const char* gameDir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long scale = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || scale < 1 || scale > 8) return Usage();
      options.scale = static_cast<int>(scale);
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return Usage();
    } else if (gameDir == nullptr) {
      gameDir = argv[i];
    } else {
      return Usage();
    }
  }

  // The game's files are named relative to the working directory.
  std::error_code ec;
  if (gameDir != nullptr) std::filesystem::current_path(gameDir, ec);
  if (ec) {
    std::fprintf(stderr, "twd3: cannot open the game folder %s: %s\n", gameDir,
                 ec.message().c_str());
    return 2;
  }
  std::filesystem::path root = std::filesystem::current_path(ec);
  if (ec) {
    std::fprintf(stderr, "twd3: cannot find the working directory: %s\n", ec.message().c_str());
    return 2;
  }

  std::string error;
  std::unique_ptr<twd3::SdlHost> host = twd3::SdlHost::Create(root, options, &error);
  if (!host) {
    std::fprintf(stderr, "twd3: %s\n", error.c_str());
    return 1;
  }
  twd3::EngineApp app(*host);
  if (app.InitInstance()) host->Run(app);
  return app.ExitInstance();
}
