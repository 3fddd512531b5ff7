// docs/scenario-language.md keeps up with the engine: every keyword of the command table is
// documented, and the palette's swatches are the engine's own colours.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/command_table.h"
#include "text/glyph_ink.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

const fs::path kDocs = fs::path(TWD3_SOURCE_DIR) / "docs";

TEST(LanguageReference, DocumentsEveryKeyword) {
  std::ifstream in(kDocs / "scenario-language.md");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(text.empty());
  for (std::string_view keyword : kCommandKeywords) {
    // As code at the start of a table row: "| `KEYWORD" (followed by a blank or the quote).
    const std::string row = "| `" + std::string(keyword);
    bool found = false;
    for (size_t at = text.find(row); at != std::string::npos; at = text.find(row, at + 1)) {
      const char next = text[at + row.size()];
      found = found || next == ' ' || next == '`';
    }
    EXPECT_TRUE(found) << keyword << " has no row in docs/scenario-language.md";
  }
}

constexpr int kSwatchWidth = 48;
constexpr int kSwatchHeight = 16;

// The swatch of palette entry n: a one-pixel dark grey frame around the colour.
std::vector<uint8_t> Swatch(int n) {
  std::vector<uint8_t> rgb(kSwatchWidth * kSwatchHeight * 3);
  for (int y = 0; y < kSwatchHeight; ++y) {
    for (int x = 0; x < kSwatchWidth; ++x) {
      const bool frame = x == 0 || y == 0 || x == kSwatchWidth - 1 || y == kSwatchHeight - 1;
      const RgbColour c = frame ? kDefaultPalette[12] : kDefaultPalette[n];
      uint8_t* p = &rgb[(y * kSwatchWidth + x) * 3];
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
    }
  }
  return rgb;
}

fs::path SwatchPath(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d.png", n);
  return kDocs / "palette" / name;
}

// The swatches in docs/palette are these pictures; with TWD3_WRITE_SWATCHES=1 in the
// environment the test writes them first (how they were made).
TEST(LanguageReference, PaletteSwatchesAreTheEnginesColours) {
  const bool write = std::getenv("TWD3_WRITE_SWATCHES") != nullptr;
  for (int n = 0; n < kDefaultPaletteSize; ++n) {
    const std::vector<uint8_t> want = Swatch(n);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (write) {
      fs::create_directories(kDocs / "palette");
      image.width = kSwatchWidth;
      image.height = kSwatchHeight;
      image.format = PNG_FORMAT_RGB;
      ASSERT_TRUE(png_image_write_to_file(&image, SwatchPath(n).c_str(), 0, want.data(), 0,
                                          nullptr));
      image = png_image{};
      image.version = PNG_IMAGE_VERSION;
    }
    ASSERT_TRUE(png_image_begin_read_from_file(&image, SwatchPath(n).c_str())) << SwatchPath(n);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> got(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, got.data(), 0, nullptr));
    EXPECT_EQ(got, want) << SwatchPath(n);
  }
}

}  // namespace
}  // namespace twd3
