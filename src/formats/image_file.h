#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twd3 {

struct CdDriveSource;

// One file a disc image is made of (a .bin, .img, .mdf, a track's .wav), read at any offset.
class ImageFile {
 public:
  virtual ~ImageFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly out.size() bytes from `offset`; false, and why, when the file ends first or
  // cannot be read. Safe to call from several threads at once.
  virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out, std::string& error) const = 0;
  // Where it lies on disk; empty for bytes in memory.
  virtual std::filesystem::path Path() const { return {}; }
  // The CD drive whose sectors these are (formats/cd_drive); null for files and memory.
  virtual const CdDriveSource* Drive() const { return nullptr; }
};

// A regular file on disk; nothing else (a folder, a pipe, a device) is opened.
std::unique_ptr<ImageFile> OpenImageFile(const std::filesystem::path& path, std::string& error);
// Bytes in memory, for tests and the fuzzers: the first form borrows them, the second keeps them.
std::unique_ptr<ImageFile> MemoryImageFile(std::span<const uint8_t> bytes);
std::unique_ptr<ImageFile> MemoryImageFile(std::vector<uint8_t> bytes);

// A whole small file (a cue sheet, a .ccd, a .mds) into memory, refused beyond `maxBytes`.
bool ReadSmallFile(const std::filesystem::path& path, uint64_t maxBytes, std::vector<uint8_t>& out,
                   std::string& error);

// Opens a file that an image's sheet names, by the name as the sheet writes it; null, and why,
// when there is no such file.
using ImageFileOpener =
    std::function<std::unique_ptr<ImageFile>(std::string_view name, std::string& error)>;

// Where a file named by `sheet` lies: beside the sheet or in a folder under it, every part of the
// name matched without regard to case, "\" or "/" between folders. A name that would leave the
// sheet's folder (an absolute path, "..") or whose folders are not there, as when the ripping
// program wrote its own absolute path, is looked for by its last part beside the sheet. A name in
// Shift_JIS is also tried as UTF-8.
std::optional<std::filesystem::path> FindBeside(const std::filesystem::path& sheet,
                                                std::string_view name);
ImageFileOpener FilesBeside(const std::filesystem::path& sheet);

// A file's name for messages (UTF-8).
std::string DisplayName(const std::filesystem::path& path);

}  // namespace twd3
