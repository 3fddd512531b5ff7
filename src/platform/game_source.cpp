#include "platform/game_source.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

namespace twd3 {
namespace fs = std::filesystem;

namespace {

bool SameLetters(const std::string& a, const char* lower) {
  const std::string_view b(lower);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

std::string Listed(const std::vector<fs::path>& files) {
  std::string text;
  for (const fs::path& f : files) text += (text.empty() ? "" : ", ") + f.filename().string();
  return text;
}

}  // namespace

bool HoldsScenario(const fs::path& folder) {
  std::error_code ec;
  size_t looked = 0;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (++looked > 100000) break;
    const std::string name = entry.path().filename().string();
    if (SameLetters(name, "0.txt") || SameLetters(name, "0.scp")) return true;
  }
  return false;
}

std::optional<GameSource> OpenGameSource(const fs::path& given, std::string& error) {
  error.clear();
  std::error_code ec;
  const fs::path path = fs::absolute(given, ec);
  const fs::file_status status = fs::status(path, ec);
  fs::path image;
  if (fs::is_directory(status)) {
    // A folder with a scenario is the game; one without may hold the game's disc image.
    std::vector<fs::path> sheets, sectors;
    bool scenario = false;
    size_t looked = 0;
    for (const auto& entry : fs::directory_iterator(path, ec)) {
      if (++looked > 100000) break;
      const std::string name = entry.path().filename().string();
      if (SameLetters(name, "0.txt") || SameLetters(name, "0.scp")) scenario = true;
      std::error_code fileEc;
      if (!entry.is_regular_file(fileEc)) continue;
      if (IsDiscSheetName(entry.path())) sheets.push_back(entry.path());
      if (IsDiscSectorsName(entry.path())) sectors.push_back(entry.path());
    }
    if (scenario || (sheets.empty() && sectors.empty())) return GameSource{path, nullptr, path};
    std::sort(sheets.begin(), sheets.end());
    std::sort(sectors.begin(), sectors.end());
    const std::vector<fs::path>& images = sheets.empty() ? sectors : sheets;
    if (images.size() > 1) {
      error = path.string() + " holds no game (0.txt or 0.scp) but several disc images (" +
              Listed(images) + "): give the one to play";
      return std::nullopt;
    }
    image = images.front();
  } else if (fs::is_block_file(status) || fs::is_character_file(status)) {
    // A drive is read through its device, whatever the disc is mounted on.
    std::shared_ptr<DiscGame> disc =
        DiscGame::OpenDrive({path.string(), CdDriveSource::Kind::kDevice}, error);
    if (!disc) return std::nullopt;
    return GameSource{path, std::move(disc), fs::current_path(ec)};
  } else if (fs::exists(status)) {
    image = path;
  } else {
    error = "no game folder or disc image " + given.string();
    return std::nullopt;
  }
  std::string why;
  // For tests without a drive: libcdio's own cue reader stands in for one.
  const char* cueAsDrive = std::getenv("TWD3_TEST_CUE_AS_DRIVE");
  const bool drive = cueAsDrive && std::string_view(cueAsDrive) == "1" &&
                     SameLetters(image.extension().string(), ".cue");
  std::shared_ptr<DiscGame> disc =
      drive ? DiscGame::OpenDrive({image.string(), CdDriveSource::Kind::kCueImage}, why)
            : DiscGame::Open(image, why);
  if (!disc) {
    error = "cannot play the disc image " + why;
    return std::nullopt;
  }
  return GameSource{image, std::move(disc), image.parent_path()};
}

}  // namespace twd3
