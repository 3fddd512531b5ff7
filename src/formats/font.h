#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twd3 {

// The pixels one text cell covers. Rows run top-down; every byte is 0 (untouched) or 1 (ink), so a
// glyph painted from it never leaves a blended fringe; a smooth mask holds each pixel's coverage,
// 0 to 255, instead. `left` and `top` place the mask's first pixel relative to the top-left
// corner of the cell.
struct GlyphMask {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  bool smooth = false;
  std::vector<uint8_t> bits;

  bool Empty() const { return width <= 0 || height <= 0; }
  uint8_t At(int x, int y) const { return bits[static_cast<size_t>(y) * width + x]; }
  bool operator==(const GlyphMask&) const = default;
};

// A font as the scenario asks for it, in the terms of a Windows logical font.
struct FontRequest {
  // Face name in Shift_JIS, e.g. "ＭＳ 明朝".
  std::string faceSjis;
  // Positive: the height of the character cell (ascent plus descent); negative: the height of the
  // em square; 0: a default of 16.
  int height = 32;
  // Average character width: half-width characters get this width and full-width ones twice it.
  // 0 keeps the em square's own proportions.
  int averageWidth = 16;
  // 0..1000; up to 550 draws the regular style, above it the bold one (emboldened when the face
  // has none).
  int weight = 700;
  // Anti-aliased coverage masks instead of the two-level ones.
  bool smooth = false;
  // Latin text: the Windows faces are served by their proportional twins (IPAPMincho for
  // "ＭＳ 明朝"), whose Latin letters have widths of their own; a cell holds one character.
  bool proportional = false;

  bool operator==(const FontRequest&) const = default;
};

// Japanese glyphs from the installed fonts (FreeType and fontconfig). The Windows faces the games
// name are served by their IPA counterparts: "ＭＳ 明朝" by IPAMincho, "ＭＳ ゴシック" by
// IPAGothic, "ＭＳ Ｐ明朝" and "ＭＳ Ｐゴシック" by IPAPMincho and IPAPGothic; any other face is
// looked up through fontconfig, and glyphs it lacks come from IPAMincho. Rasterised cells are
// cached, so a page of text costs almost nothing after its first glyphs. Never fails: without
// FreeType or fonts every cell is empty and no face exists.
class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // True when a font family of that name is installed. The Windows faces above count as installed
  // when their IPA counterpart is.
  bool FontExists(std::string_view faceSjis);

  // The mask of one text cell holding the two Shift_JIS bytes `first` and `second`: one full-width
  // character spanning about 2 * averageWidth pixels, or two single-byte characters side by side.
  // Bytes that do not decode (a lead byte without its trail, NUL, control bytes) draw nothing but
  // keep their half of the cell. The reference stays valid until the next Cell or ClearCache.
  const GlyphMask& Cell(const FontRequest& font, uint8_t first, uint8_t second);

  // Latin text: how far the pen moves after the single-byte character `byte` (its mask is
  // Cell(font, byte, 0)), and the kerning between two such characters where the face has it.
  int LatinAdvance(const FontRequest& font, uint8_t byte);
  int LatinKerning(const FontRequest& font, uint8_t left, uint8_t right);

  // Once, when fontconfig knew no Japanese face and a font file we know stood in (or none could):
  // what the player should be told.
  std::optional<std::string> TakeStandInNotice();

  // Forgets the rasterised cells and the opened faces.
  void ClearCache();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The characters a text cell of the Shift_JIS bytes `first` and `second` shows, as UTF-8: what
// FontLibrary::Cell draws there, less the bytes that draw nothing (a lead byte without its trail,
// a line end, NUL). A cell that splits a character shows neither half of it.
std::string CellText(uint8_t first, uint8_t second);

// The Japanese font files of Debian's packages, in the order they stand in for a missing face.
std::span<const char* const> KnownJapaneseFontFiles();

}  // namespace twd3
