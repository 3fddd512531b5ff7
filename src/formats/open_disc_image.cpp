#include "formats/open_disc_image.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "formats/alcohol_mds.h"
#include "formats/bytes.h"
#include "formats/clone_cd.h"
#include "formats/plain_image.h"

namespace twd3 {

namespace {

enum class Kind { kCue, kCloneCd, kMds, kToc, kPlain };

// A sheet of the same name beside a file of sectors.
std::optional<std::filesystem::path> SheetFor(const std::filesystem::path& path,
                                              const char* extension) {
  return FindBeside(path, path.stem().string() + extension);
}

Kind Sniff(const std::filesystem::path& path) {
  std::string error;
  std::unique_ptr<ImageFile> file = OpenImageFile(path, error);
  if (!file) return Kind::kPlain;  // which reports the error
  uint8_t head[512] = {};
  const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof head, file->Size()));
  if (!file->ReadAt(0, {head, n}, error)) return Kind::kPlain;
  const std::string_view text(reinterpret_cast<const char*>(head), n);
  if (text.substr(0, 16) == "MEDIA DESCRIPTOR") return Kind::kMds;
  if (text.find("[CloneCD]") != std::string_view::npos) return Kind::kCloneCd;
  const std::string upper = AsciiUpper(text);
  if (file->Size() < (1 << 20) && upper.find("FILE") != std::string::npos &&
      upper.find("TRACK") != std::string::npos)
    return Kind::kCue;
  return Kind::kPlain;
}

}  // namespace

std::unique_ptr<DiscImage> OpenDiscImage(const std::filesystem::path& path, std::string& error,
                                         const CueOptions& options) {
  const std::string extension = AsciiLower(path.extension().string());
  std::filesystem::path target = path;
  Kind kind = Kind::kPlain;
  if (extension == ".cue") {
    kind = Kind::kCue;
  } else if (extension == ".ccd") {
    kind = Kind::kCloneCd;
  } else if (extension == ".mds") {
    kind = Kind::kMds;
  } else if (extension == ".toc") {
    kind = Kind::kToc;
  } else if (extension == ".iso") {
    kind = Kind::kPlain;
  } else if (extension == ".bin" || extension == ".img" || extension == ".mdf") {
    const std::pair<const char*, Kind> sheets[] = {
        {".cue", Kind::kCue}, {".ccd", Kind::kCloneCd}, {".mds", Kind::kMds}};
    for (const auto& [sheet, sheetKind] : sheets) {
      if (std::optional<std::filesystem::path> found = SheetFor(path, sheet)) {
        target = *found;
        kind = sheetKind;
        break;
      }
    }
  } else {
    kind = Sniff(path);
  }
  switch (kind) {
    case Kind::kCue:
      return OpenCueImage(target, error, options);
    case Kind::kCloneCd:
      return OpenCloneCdImage(target, error);
    case Kind::kMds:
      return OpenMdsImage(target, error);
    case Kind::kToc:
      error = DisplayName(path) +
              ": cdrdao .toc images are not read; make a .cue of it (toc2cue, which comes "
              "with cdrdao)";
      return nullptr;
    case Kind::kPlain:
      break;
  }
  return OpenPlainImage(target, error);
}

}  // namespace twd3
