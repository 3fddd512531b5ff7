#include "platform/common/cd_tracks.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <tuple>

namespace twd3 {
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4> kExtensions = {"ogg", "flac", "mp3", "wav"};
constexpr std::array<std::string_view, 3> kFolders = {"", "cd", "music"};

bool SameLetters(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

struct Naming {
  int track = 0;
  int rank = 0;  // the earlier naming wins when two files name one track
};

std::optional<Naming> ParseName(std::string_view name, int& extRank) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view ext = name.substr(dot + 1);
  extRank = -1;
  for (size_t i = 0; i < kExtensions.size(); ++i) {
    if (SameLetters(ext, kExtensions[i])) extRank = static_cast<int>(i);
  }
  if (extRank < 0) return std::nullopt;
  std::string_view stem = name.substr(0, dot);
  int rank = 3;  // a bare number
  if (stem.size() > 5 && SameLetters(stem.substr(0, 5), "track")) {
    stem.remove_prefix(5);
    rank = 0;
    if (stem.front() == '_' || stem.front() == '-' || stem.front() == ' ') {
      stem.remove_prefix(1);
      rank = 2;
    }
  } else if (stem.size() != 2) {
    return std::nullopt;  // a bare number has two digits, so 1.wav stays a sound
  }
  if (stem.empty() || stem.size() > 2) return std::nullopt;
  int track = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return std::nullopt;
    track = track * 10 + (c - '0');
  }
  if (rank == 0 && stem.size() == 1) rank = 1;
  if (track < 1) return std::nullopt;
  return Naming{track, rank};
}

}  // namespace

std::optional<int> CdTrackNumber(std::string_view fileName) {
  int extRank = 0;
  auto naming = ParseName(fileName, extRank);
  if (!naming) return std::nullopt;
  return naming->track;
}

CdDisc FindCdTracks(const fs::path& root) {
  CdDisc disc;
  // A link counts only when it stays inside the game folder (the tracks are opened by a walk
  // that follows no other; this only keeps a disc of such links from seeming present).
  std::optional<fs::path> realRoot;
  auto inside = [&](const fs::directory_entry& entry) {
    std::error_code linkEc;
    if (!entry.is_symlink(linkEc)) return true;
    if (!realRoot) realRoot = fs::weakly_canonical(root, linkEc);
    const fs::path rel = fs::weakly_canonical(entry.path(), linkEc).lexically_relative(*realRoot);
    return !linkEc && !rel.empty() && *rel.begin() != "..";
  };
  std::map<int, std::tuple<int, int, int>> best;  // folder, naming, extension ranks
  std::error_code ec;
  for (const auto& top : fs::directory_iterator(root, ec)) {
    int folderRank = -1;
    const std::string topName = top.path().filename().string();
    for (size_t i = 1; i < kFolders.size(); ++i) {
      if (SameLetters(topName, kFolders[i])) folderRank = static_cast<int>(i);
    }
    auto consider = [&](const fs::directory_entry& entry, int rankOfFolder) {
      std::error_code fileEc;
      if (!entry.is_regular_file(fileEc) || !inside(entry)) return;
      int extRank = 0;
      auto naming = ParseName(entry.path().filename().string(), extRank);
      // Track 1 holds the game's data on the disc, never music.
      if (!naming || naming->track < 2) return;
      const auto rank = std::make_tuple(rankOfFolder, naming->rank, extRank);
      auto it = best.find(naming->track);
      if (it != best.end() && it->second <= rank) return;
      best[naming->track] = rank;
      disc.tracks[naming->track] = entry.path();
    };
    std::error_code dirEc;
    if (folderRank > 0 && top.is_directory(dirEc) && inside(top)) {
      for (const auto& entry : fs::directory_iterator(top.path(), dirEc)) {
        consider(entry, folderRank);
      }
    } else {
      consider(top, 0);
    }
  }
  if (!disc.tracks.empty()) disc.lastTrack = disc.tracks.rbegin()->first;
  return disc;
}

CdDisc ImageCdDisc(std::shared_ptr<const DiscImage> image) {
  CdDisc disc;
  if (!image) return disc;
  bool audio = false;
  for (const DiscTrack& t : image->Tracks()) audio = audio || !t.IsData();
  if (!audio) return disc;
  disc.lastTrack = image->Tracks().back().number;
  disc.image = std::move(image);
  return disc;
}

std::vector<CdAudioRun> ImageAudioRuns(const DiscImage& image, int first, int end) {
  std::vector<CdAudioRun> runs;
  const std::vector<DiscTrack>& tracks = image.Tracks();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const DiscTrack& t = tracks[i];
    if (t.number < first || t.number >= end || t.IsData()) continue;
    if (t.length <= 0 && t.lengthKnown) continue;
    // As a drive plays: from the track's INDEX 01 on to the next audio track's, its pregap
    // included; a data track's pregap is not sound.
    const DiscTrack* next = i + 1 < tracks.size() ? &tracks[i + 1] : nullptr;
    const int32_t trackEnd = next && !next->IsData() ? next->start : t.start + t.length;
    // The spans of the track tell raw sectors from a sound file's audio.
    for (const DiscSpan& s : image.Spans()) {
      const int32_t from = std::max(s.lba, t.start);
      const int32_t to = std::min(s.lba + s.count, trackEnd);
      if (!t.lengthKnown && s.count == 0 && s.lba == t.start && static_cast<size_t>(s.track) == i &&
          s.format == SectorFormat::kDecodedElsewhere) {
        runs.push_back({t.number, s.lba, 0, s.format, s.file, s.audioFrame, true});
        continue;
      }
      if (from >= to) continue;
      CdAudioRun run;
      run.track = t.number;
      run.lba = from;
      run.count = to - from;
      run.format = s.format;
      run.file = s.file;
      run.audioFrame = s.audioFrame + (from - s.lba);
      // Neighbouring runs of sectors read alike join up.
      if (!runs.empty() && runs.back().format != SectorFormat::kDecodedElsewhere &&
          run.format != SectorFormat::kDecodedElsewhere &&
          runs.back().lba + runs.back().count == run.lba) {
        runs.back().count += run.count;
      } else {
        runs.push_back(run);
      }
    }
  }
  return runs;
}

std::string NoCdTracksMessage() {
  return "twd3: this game plays CD music, but its folder holds no track files (looked for "
         "track02.ogg, track2.ogg, track_02.ogg and 02.ogg, also as .flac, .mp3 and .wav, in any "
         "case, in the game folder and its cd/ and music/ folders; track 1 is the data track); "
         "playing on without music";
}

}  // namespace twd3
