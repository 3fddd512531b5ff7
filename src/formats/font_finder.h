#pragma once

#include <memory>
#include <string>

namespace twd3 {

// Where a face lives and whether it is bold by itself.
struct FaceFile {
  std::string path;
  int index = 0;
  bool bold = false;
};

// Finds a family's face as fontconfig does. The native program asks fontconfig; the web build,
// which has none, reads what fontconfig answered on the build machine (formats/web/).
class FontFinder {
 public:
  FontFinder();
  ~FontFinder();
  FontFinder(const FontFinder&) = delete;
  FontFinder& operator=(const FontFinder&) = delete;

  // Whether the family itself is installed: listing, unlike matching, never substitutes.
  bool Installed(const std::string& family);
  // The best installed face for `family` in Japanese, a look-alike for one that is missing; an
  // empty path when there is none.
  FaceFile Locate(const std::string& family, bool bold);

 private:
  bool ready_ = false;
};

}  // namespace twd3
