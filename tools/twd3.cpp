// twd3: plays the game in GAME_DIR (default: the current directory) in a window.

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/engine_app.h"
#include "platform/common/settings_file.h"
#include "platform/common/text_out_path.h"
#include "platform/game_source.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/window_text.h"
#include "version.h"
#include "window_options.h"

// Running out of memory ends the program with a word, never an abort.
int main(int argc, char** argv) try {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string badUsage;
  std::optional<twd3::WindowOptions> parsed = twd3::ParseWindowOptions(args, &badUsage);
  if (!parsed) {
    if (!badUsage.empty()) std::fprintf(stderr, "twd3: %s\n", badUsage.c_str());
    std::fputs(twd3::WindowUsage().c_str(), stderr);
    return 2;
  }
  if (parsed->help) {
    std::fputs(twd3::WindowHelp().c_str(), stdout);
    return 0;
  }
  if (parsed->version) return twd3::PrintVersion("twd3");
  twd3::SdlHost::Options options;
  options.settingsPath = twd3::DefaultSettingsPath();
  std::string warning;
  options.fileSettings = twd3::LoadSettingsFile(options.settingsPath, &warning);
  if (!warning.empty()) std::fprintf(stderr, "twd3: %s\n", warning.c_str());
  // The command line chooses for this run only; the file named by --text-out is named from
  // here, before the game folder becomes the working directory.
  twd3::SettingOptions& given = parsed->settings;
  const twd3::SettingRow& textOut = twd3::SettingOf(&twd3::PlayerSettings::textOutPath);
  if (given.Gave(textOut)) {
    std::error_code here;
    given.settings.textOutPath = std::filesystem::absolute(given.settings.textOutPath, here).string();
  }
  options.settings = options.fileSettings;
  given.ApplyTo(options.settings);
  options.forThisRun = given.given;
  options.scale = options.settings.scale;
  const char* gameDir = parsed->gameDir ? parsed->gameDir->c_str() : nullptr;

  // A folder or a disc image; the game's files are named relative to the working directory.
  std::string sourceError;
  std::optional<twd3::GameSource> source =
      twd3::OpenGameSource(gameDir != nullptr ? gameDir : ".", sourceError);
  if (!source) {
    std::fprintf(stderr, "twd3: %s\n", sourceError.c_str());
    return 2;
  }
  options.disc = source->disc;
  std::error_code ec;
  std::filesystem::current_path(source->runIn, ec);
  if (ec) {
    std::fprintf(stderr, "twd3: cannot open the game folder %s: %s\n", source->root.c_str(),
                 ec.message().c_str());
    return 2;
  }
  std::filesystem::path root = source->disc ? source->root : std::filesystem::current_path(ec);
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
  // settings.ini's out is the player's reading log, kept across runs in their own folder, never
  // the game's.
  twd3::PlayerSettings textSettings = options.settings;
  auto outMode = twd3::TextOutFile::Mode::kReplace;
  if (!given.Gave(textOut) && !textSettings.textOutPath.empty()) {
    std::string why;
    const std::filesystem::path log = twd3::PlayerTextOutPath(textSettings.textOutPath, why);
    if (log.empty()) {
      std::fprintf(stderr, "twd3: no text out to %s: %s\n", textSettings.textOutPath.c_str(),
                   why.c_str());
    }
    textSettings.textOutPath = log.string();
    outMode = twd3::TextOutFile::Mode::kAppendSession;
  }
  // After the window: the clipboard needs SDL's video.
  twd3::WindowText text(
      textSettings, [](const std::string& w) { std::fprintf(stderr, "twd3: %s\n", w.c_str()); },
      outMode);
  host->SetTextSink(text.Sink());
  host->OnSettingsChanged([&](const twd3::PlayerSettings& s) {
    text.Apply(s);
    host->SetTextSink(text.Sink());
  });
  twd3::EngineApp app(*host);
  app.SetWarp(parsed->warp);
  app.SetWatch(parsed->watch);
  if (app.InitInstance()) host->Run(app);
  return app.ExitInstance();
} catch (const std::bad_alloc&) {
  std::fputs("twd3: out of memory\n", stderr);
  return 1;
}
