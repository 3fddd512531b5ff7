// docs/scenario-language.md keeps up with the engine: every keyword of the command table is
// documented, its syntax column is the commands' declaration, and the palette's swatches are the
// engine's own colours.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/command_table.h"
#include "text/glyph_ink.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

const fs::path kDocs = fs::path(TWD3_SOURCE_DIR) / "docs";

std::string Reference() {
  std::ifstream in(kDocs / "scenario-language.md");
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(LanguageReference, DocumentsEveryKeyword) {
  const std::string text = Reference();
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

// The code spans in the first cell of the command tables' rows: `PLACE n, left, top, right,
// bottom`, or several in one cell (`SHADE ON` / `SHADE OFF`).
std::set<std::string> SyntaxColumn(const std::string& text) {
  std::set<std::string> forms;
  const size_t commands = text.find("\n## Commands");
  const size_t next = text.find("\n## ", commands + 1);
  std::istringstream section(text.substr(commands, next - commands));
  for (std::string line; std::getline(section, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(2, line.find(" |", 2) - 2);
    for (size_t open = cell.find('`'); open != std::string::npos;) {
      const size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      forms.insert(cell.substr(open + 1, close - open - 1));
      open = cell.find('`', close + 1);
    }
  }
  return forms;
}

// Every form the declaration holds is a row of the reference, written as FormText writes it, and
// the reference shows no other.
TEST(LanguageReference, SyntaxColumnIsTheDeclaration) {
  const std::set<std::string> documented = SyntaxColumn(Reference());
  ASSERT_FALSE(documented.empty());
  std::set<std::string> declared;
  for (const CommandSyntax& command : CommandSyntaxes()) {
    for (const Form& form : command.forms) {
      if (!form.tolerated) declared.insert(FormText(command.keyword, form));
    }
  }
  for (const std::string& form : declared) {
    EXPECT_TRUE(documented.count(form)) << "docs/scenario-language.md has no `" << form << "`";
  }
  for (const std::string& form : documented) {
    EXPECT_TRUE(declared.count(form)) << "`" << form << "` in docs/scenario-language.md is no "
                                      << "declared form (engine/command_table.h)";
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
      ASSERT_TRUE(
          png_image_write_to_file(&image, SwatchPath(n).c_str(), 0, want.data(), 0, nullptr));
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
