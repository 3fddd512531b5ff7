#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/cd_drive.h"
#include "formats/disc_image.h"
#include "formats/iso9660_fs.h"

namespace twd3 {

// A game kept on a disc image: the image, its file system and the folder on it that holds the
// game. Read-only; safe to use from several threads (lookups take turns, sector reads do not).
class DiscGame {
 public:
  // Opens the image `path` (.cue, .ccd, .mds, .iso …), mounts its data track and finds the game
  // on it; otherwise nothing, with `error` naming the file and the fault.
  static std::shared_ptr<DiscGame> Open(const std::filesystem::path& path, std::string& error);
  // The same for the CD in a drive, read through libcdio.
  static std::shared_ptr<DiscGame> OpenDrive(const CdDriveSource& drive, std::string& error);

  const std::filesystem::path& ImagePath() const { return path_; }
  std::shared_ptr<const DiscImage> Image() const { return image_; }
  const std::string& VolumeLabel() const { return label_; }
  // The volume label and a short hash of the table of tracks and the volume descriptor, safe as
  // a file name: two discs never share it, one disc keeps it whatever its image is called.
  const std::string& Id() const { return id_; }
  // False when the disc has only ISO 9660 names, which are upper case by rule: no name on it
  // can be said to differ from the game's spelling only in case.
  bool CaseKept() const { return caseKept_; }
  // The game's folder on the disc ("" for the root).
  const std::string& GameFolderOnDisc() const { return gameFolder_; }

  struct File {
    // Its path below the game folder as the disc spells it, "/" between; as the name spelled it
    // when the disc has only ISO 9660 names, which are upper case by rule, not by choice.
    std::string spelled;
    IsoEntry entry;
  };
  // The entry that the game's name `name` denotes (any case, "\" or "/" between folders, never
  // above the game folder). Nothing when there is none (`error` empty) or the disc is damaged.
  std::optional<File> Find(std::string_view name, std::string& error) const;
  bool Read(const IsoEntry& file, uint64_t offset, std::span<uint8_t> out,
            std::string& error) const;

 private:
  DiscGame() = default;
  static std::shared_ptr<DiscGame> FromImage(const std::filesystem::path& path,
                                             std::unique_ptr<DiscImage> image, std::string& error);

  std::filesystem::path path_;
  std::shared_ptr<const DiscImage> image_;
  std::unique_ptr<IsoFileSystem> fs_;
  mutable std::mutex fsLock_;
  std::string label_;
  std::string id_;
  std::string gameFolder_;
  bool caseKept_ = true;  // Rock Ridge or Joliet names
};

// Whether a file's name says it is a disc image: a sheet (.cue, .ccd, .mds, .toc) or sectors
// (.iso, .bin, .img, .mdf, .nrg).
bool IsDiscSheetName(const std::filesystem::path& path);
bool IsDiscSectorsName(const std::filesystem::path& path);

}  // namespace twd3
