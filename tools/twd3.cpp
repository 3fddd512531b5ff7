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
#include "platform/common/recent_games.h"
#include "platform/common/settings_file.h"
#include "platform/common/text_out_path.h"
#include "platform/game_source.h"
#include "platform/sdl/game_picker.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/window_text.h"
#include "recent_entry.h"
#include "translation_option.h"
#include "version.h"
#include "window_options.h"

namespace {

// The player's settings: settings.ini's, with the command line's over them for this run.
twd3::SdlHost::Options StartOptions(twd3::WindowOptions& parsed) {
  twd3::SdlHost::Options options;
  options.settingsPath = twd3::DefaultSettingsPath();
  std::string warning;
  options.fileSettings = twd3::LoadSettingsFile(options.settingsPath, &warning);
  if (!warning.empty()) std::fprintf(stderr, "twd3: %s\n", warning.c_str());
  // The command line chooses for this run only; the file named by --text-out is named from
  // here, before the game folder becomes the working directory.
  twd3::SettingOptions& given = parsed.settings;
  const twd3::SettingRow& textOut = twd3::SettingOf(&twd3::PlayerSettings::textOutPath);
  if (given.Gave(textOut)) {
    std::error_code here;
    given.settings.textOutPath = std::filesystem::absolute(given.settings.textOutPath, here).string();
  }
  options.settings = options.fileSettings;
  given.ApplyTo(options.settings);
  options.forThisRun = given.given;
  options.scale = options.settings.scale;
  return options;
}

// Plays the game as `twd3 GAME` does, in its own window; `dropped` is the game dropped onto the
// window that the player closed the game for.
int Play(const twd3::GameSource& source, twd3::SdlHost::Options options,
         const twd3::WindowOptions& parsed, std::optional<std::filesystem::path>* dropped) {
  options.disc = source.disc;
  std::error_code ec;
  std::filesystem::current_path(source.runIn, ec);
  if (ec) {
    std::fprintf(stderr, "twd3: cannot open the game folder %s: %s\n", source.root.c_str(),
                 ec.message().c_str());
    return 2;
  }
  std::filesystem::path root = source.disc ? source.root : std::filesystem::current_path(ec);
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
  const twd3::SettingRow& textOut = twd3::SettingOf(&twd3::PlayerSettings::textOutPath);
  if (!parsed.settings.Gave(textOut) && !textSettings.textOutPath.empty()) {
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
  app.SetWarp(parsed.warp);
  app.SetWatch(parsed.watch);
  if (!parsed.translation.empty()) {
    std::string why;
    std::shared_ptr<const twd3::PoCatalog> translation =
        twd3::ReadTranslationOption(parsed.translation, why);
    if (!translation) {
      std::fprintf(stderr, "twd3: %s\n", why.c_str());
      return 1;
    }
    app.SetTranslation(std::move(translation),
                       std::filesystem::path(parsed.translation).filename().string());
  }
  if (app.InitInstance()) host->Run(app);
  const int status = app.ExitInstance();
  *dropped = host->TakeDroppedGame();
  return status;
}

// The game to play: the one named (or the current folder), else the one the player picks from the
// window's list; every game that cannot be opened is told in a box over the list. Nothing, with
// the program's exit status, when the player closed the list or no window could show it.
std::optional<twd3::GameSource> ChooseGame(std::optional<std::string> gameDir, bool pick,
                                           twd3::RecentGames& recent, twd3::PickerOptions& picker,
                                           int* status) {
  while (true) {
    if (pick) {
      std::string why;
      std::optional<std::filesystem::path> chosen = twd3::PickGame(recent, picker, &why);
      if (chosen) {
        gameDir = chosen->string();
      } else if (why.empty()) {
        *status = 0;  // the player closed the list
        return std::nullopt;
      } else if (!picker.errorEn.empty()) {
        // The game's fault is told on standard error already; and why no window shows it.
        std::fprintf(stderr, "twd3: %s\n", why.c_str());
        *status = 2;

        return std::nullopt;
      } else {
        pick = false;  // no window for the list: the current folder plays as it always did
      }
    }
    // A folder or a disc image; the game's files are named relative to the working directory.
    std::string sourceError;
    std::optional<twd3::GameSource> source =
        twd3::OpenGameSource(gameDir ? *gameDir : ".", sourceError);
    if (source) return source;
    // On standard error too, as every box is, for whoever started the program from a terminal.
    std::fprintf(stderr, "twd3: %s\n", sourceError.c_str());
    picker.errorJa = "ゲームを開けませんでした。";
    picker.errorEn = sourceError;
    pick = true;
  }
}

}  // namespace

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
  // Named from where the program was started; the game runs in its own folder.
  if (!parsed->translation.empty()) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(parsed->translation, ec);
    if (!ec) parsed->translation = absolute.string();
  }
  twd3::RecentGames recent;
  twd3::PickerOptions picker;
  picker.recentPath = twd3::DefaultRecentGamesPath();
  picker.lastSavePicture = twd3::LastSavePicture;
  if (!picker.recentPath.empty()) recent = twd3::LoadRecentGames(picker.recentPath);
  twd3::OfferInstalledDemo(recent);
  // The list of games only where there would be no game: none named, no scenario here.
  std::optional<std::string> gameDir = parsed->gameDir;
  bool pick = !gameDir && !twd3::HoldsScenario(".");
  while (true) {
    int status = 0;
    std::optional<twd3::GameSource> source = ChooseGame(gameDir, pick, recent, picker, &status);
    if (!source) return status;
    if (!picker.recentPath.empty()) {
      recent.Played(twd3::RecentEntryFor(*source));
      twd3::SaveRecentGames(picker.recentPath, recent);
    }
    std::optional<std::filesystem::path> dropped;
    status = Play(*source, StartOptions(*parsed), *parsed, &dropped);
    if (!dropped) return status;
    gameDir = dropped->string();
    pick = false;
    picker.errorJa.clear();
    picker.errorEn.clear();
  }
} catch (const std::bad_alloc&) {
  std::fputs("twd3: out of memory\n", stderr);
  return 1;
}
