#include "platform/disc_game.h"

#include <cstdio>
#include <vector>

#include "formats/disc_game_folder.h"
#include "formats/open_disc_image.h"
#include "platform/common/user_dirs.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

bool IsLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The parts of a game's name, "\" or "/" between them ("." and empty parts dropped); a
// backslash that is the second byte of a Shift_JIS character separates nothing.
std::vector<std::string_view> Parts(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      const std::string_view part = name.substr(start, i - start);
      if (!part.empty() && part != ".") parts.push_back(part);
      start = i + 1;
    } else if (IsLead(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
      ++i;
    }
  }
  return parts;
}

uint64_t Fnv1a(uint64_t hash, const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

bool IsDiscSheetName(const fs::path& path) {
  const std::string ext = Lower(path.extension().string());
  return ext == ".cue" || ext == ".ccd" || ext == ".mds" || ext == ".toc";
}

bool IsDiscSectorsName(const fs::path& path) {
  const std::string ext = Lower(path.extension().string());
  return ext == ".iso" || ext == ".bin" || ext == ".img" || ext == ".mdf" || ext == ".nrg";
}

std::shared_ptr<DiscGame> DiscGame::Open(const fs::path& path, std::string& error) {
  error.clear();
  std::unique_ptr<DiscImage> image = OpenDiscImage(path, error);
  if (!image) {
    if (error.empty()) error = path.string() + ": not a disc image";
    return nullptr;
  }
  return FromImage(path, std::move(image), error);
}

std::shared_ptr<DiscGame> DiscGame::OpenDrive(const CdDriveSource& drive, std::string& error) {
  error.clear();
  std::unique_ptr<DiscImage> image = OpenCdDrive(drive, error);
  if (!image) return nullptr;
  return FromImage(drive.path, std::move(image), error);
}

std::shared_ptr<DiscGame> DiscGame::FromImage(const fs::path& path,
                                              std::unique_ptr<DiscImage> image,
                                              std::string& error) {
  std::shared_ptr<DiscGame> game(new DiscGame());
  game->path_ = path;
  game->image_ = std::move(image);
  const DiscImage& disc = *game->image_;
  const DiscTrack* data = disc.FirstDataTrack();
  if (!data) {
    error = path.string() + ": the disc has no data track, so no game files (only " +
            std::to_string(disc.Tracks().size()) + " audio tracks)";
    return nullptr;
  }
  std::string why;
  game->fs_ = IsoFileSystem::Mount(disc, why);
  if (!game->fs_) {
    error = path.string() + ": " + why;
    return nullptr;
  }
  std::optional<std::string> folder = FindDiscGameFolder(*game->fs_, why);
  if (!folder) {
    error = path.string() + ": " + why;
    return nullptr;
  }
  game->gameFolder_ = std::move(*folder);
  game->label_ = game->fs_->VolumeLabel();
  game->caseKept_ = game->fs_->Names() != IsoNames::kIso9660;

  // The table of tracks and the primary volume descriptor (label, dates, size) tell discs apart;
  uint64_t hash = 14695981039346656037ULL;
  for (const DiscTrack& t : disc.Tracks()) {
    const int32_t row[4] = {t.number, static_cast<int32_t>(t.mode), t.start, t.length};
    hash = Fnv1a(hash, row, sizeof row);
  }
  std::vector<uint8_t> descriptor(kDataSectorBytes);
  if (disc.ReadData(data->start + 16, 1, descriptor, why)) {
    hash = Fnv1a(hash, descriptor.data(), descriptor.size());
  }
  // So do the game folder's files (two builds of one game may share the label and the dates).
  std::vector<IsoEntry> entries;
  if (game->fs_->List(game->gameFolder_, entries, why)) {
    for (const IsoEntry& e : entries) {
      hash = Fnv1a(hash, e.name.data(), e.name.size());
      // A file's first extent, as the disc's name was made before files in several were read.
      const uint64_t row[2] = {e.lba, e.extents.empty() ? e.size : e.extents[0].size};
      hash = Fnv1a(hash, row, sizeof row);
    }
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  std::string label = SanitiseFileName(game->label_, 40);
  game->id_ = (label.empty() ? std::string("disc") : label) + "-" + std::string(hex, 8);
  return game;
}

std::optional<DiscGame::File> DiscGame::Find(std::string_view name, std::string& error) const {
  error.clear();
  const std::vector<std::string_view> parts = Parts(name);
  if (parts.empty()) return std::nullopt;
  for (std::string_view part : parts) {
    if (part == "..") return std::nullopt;  // nothing above the game folder
  }
  std::lock_guard guard(fsLock_);
  std::string path = gameFolder_;
  File found;
  for (std::string_view part : parts) {
    if (!path.empty()) path += '/';
    path += part;
    std::optional<IsoEntry> entry = fs_->Find(path, error);
    if (!entry) return std::nullopt;
    // The path goes on with the disc's own spelling of this part.
    path.resize(path.size() - part.size());
    path += entry->name;
    if (!found.spelled.empty()) found.spelled += '/';
    found.spelled += caseKept_ ? std::string_view(entry->name) : part;
    found.entry = std::move(*entry);
  }
  return found;
}

bool DiscGame::Read(const IsoEntry& file, uint64_t offset, std::span<uint8_t> out,
                    std::string& error) const {
  std::lock_guard guard(fsLock_);
  return fs_->Read(file, offset, out, error);
}

}  // namespace twd3
