#include "formats/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "formats/font_finder.h"
#include "formats/sjis.h"

namespace twd3 {
namespace {

// Beyond these a glyph is larger than the 640x480 picture anyway.
constexpr int kMaxPixels = 1024;
// Rasterised cells kept before the cache starts over, in bytes of mask.
constexpr size_t kCacheBudget = 32u << 20;
// Distinct sized fonts kept open before they are all closed.
constexpr size_t kMaxOpenFonts = 8;
// Fills the holes of faces that lack a glyph (and stands in for faces that cannot be opened).
constexpr const char* kFallbackFamily = "IPAMincho";

struct FtLibraryClose {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceClose {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryClose>;
using FtFacePtr = std::unique_ptr<FT_FaceRec_, FtFaceClose>;

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    size_t end = std::min(text.size(), i + 1 + extra);
    for (++i; i < end; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}

// Full-width Latin letters and the ideographic space folded to ASCII, ASCII lower-cased, so that
// "ＭＳ 明朝" and "MS Mincho" both find the table below.
std::string FoldFaceName(std::string_view utf8) {
  std::string out;
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFF01 - 0x21;
    if (cp == 0x3000) cp = ' ';
    if (cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
    AppendUtf8(out, cp);
  }
  return out;
}

// The Windows faces the games ask for, by both of their names, and what stands in for them.
const char* MappedFamily(const std::string& folded) {
  static const std::pair<const char*, const char*> kFaces[] = {
      {"ms 明朝", "IPAMincho"},       {"ms mincho", "IPAMincho"},   {"ms ゴシック", "IPAGothic"},
      {"ms gothic", "IPAGothic"},     {"ms p明朝", "IPAPMincho"},   {"ms pmincho", "IPAPMincho"},
      {"ms pゴシック", "IPAPGothic"}, {"ms pgothic", "IPAPGothic"}, {"ms ui gothic", "IPAPGothic"},
  };
  for (const auto& [windows, ours] : kFaces) {
    if (folded == windows) return ours;
  }
  return nullptr;
}

// The IPA faces whose Latin letters are all half a cell wide, and their proportional twins.
std::string ProportionalTwin(std::string family) {
  if (family == "IPAMincho") return "IPAPMincho";
  if (family == "IPAGothic") return "IPAPGothic";
  return family;
}

// The family to look up for a face name in Shift_JIS.
std::string FamilyFor(std::string_view faceSjis, bool proportional = false) {
  // A face name ends at its terminator, as the record holds it.
  faceSjis = faceSjis.substr(0, faceSjis.find('\0'));
  std::string utf8 = SjisToUtf8(faceSjis);
  const char* mapped = MappedFamily(FoldFaceName(utf8));
  std::string family = mapped ? std::string(mapped) : utf8;
  return proportional ? ProportionalTwin(std::move(family)) : family;
}

// The family that fills the holes of a request's face.
std::string FallbackFor(const FontRequest& request) {
  return request.proportional ? ProportionalTwin(kFallbackFamily) : kFallbackFamily;
}

// A face opened at one size.
struct SizedFace {
  FtFacePtr face;
  int baseline = 0;       // pixels from the top of the cell
  bool embolden = false;  // bold was asked for and the face has none
};

bool HasKana(const SizedFace& sized) {
  return sized.face && FT_Get_Char_Index(sized.face.get(), 0x3042) != 0;
}

// One font request with its faces and the cells drawn with it.
struct SizedFont {
  FontRequest request;
  SizedFace primary;
  SizedFace fallback;
  bool fallbackOpened = false;
  SizedFace standIn;
  bool standInOpened = false;
  int overstrike = 0;  // pixels the bold strike adds
  int halfWidth = 0;   // the share of a byte that draws nothing
  std::unordered_map<uint16_t, GlyphMask> cells;
  // Latin text's advances by byte (-1: not yet measured) and kerning by pair of bytes.
  std::array<int, 256> advances = MakeUnmeasured();
  std::unordered_map<uint16_t, int> kerning;

  static std::array<int, 256> MakeUnmeasured() {
    std::array<int, 256> a;
    a.fill(-1);
    return a;
  }
};

// One rasterised character placed relative to the cell's top-left corner.
struct Piece {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;
};

// Windows' regular weight is 400 and its bold 700; a request takes the nearer of the two.
bool WantsBold(const FontRequest& request) {
  return request.weight > 550;
}

bool IsControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xFFFD;
}

// The characters of one cell, as Cell renders them.
std::vector<char32_t> CellCharacters(uint8_t first, uint8_t second) {
  const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
  // A byte that does not convert comes back as U+FFFD and keeps its half of the cell.
  return DecodeUtf8(SjisToUtf8(std::string_view(bytes, 2)));
}

}  // namespace

std::string CellText(uint8_t first, uint8_t second) {
  std::string out;
  for (char32_t cp : CellCharacters(first, second)) {
    if (!IsControl(cp)) AppendUtf8(out, cp);
  }
  return out;
}

struct FontLibrary::Impl {
  FtLibraryPtr library;
  FontFinder finder;
  std::map<std::pair<std::string, bool>, FaceFile> files;  // (family, bold) -> file
  std::map<std::string, bool> existing;                    // family -> installed
  std::vector<std::unique_ptr<SizedFont>> fonts;
  SizedFont* last = nullptr;
  size_t cachedBytes = 0;
  std::optional<std::string> notice;  // what stood in, until it was told
  bool noticeTold = false;

  Impl() {
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) == 0) library.reset(raw);
  }

  bool FamilyInstalled(const std::string& family) {
    if (family.empty()) return false;
    auto known = existing.find(family);
    if (known != existing.end()) return known->second;
    return existing.emplace(family, finder.Installed(family)).first->second;
  }

  // The best installed file for a family; a Japanese face stands in for one that is missing.
  FaceFile Locate(const std::string& family, bool bold) {
    auto key = std::make_pair(family, bold);
    auto known = files.find(key);
    if (known != files.end()) return known->second;
    return files.emplace(key, finder.Locate(family, bold)).first->second;
  }

  // Opens a face at the size of `request`: a positive height is the character cell (ascent plus
  // descent), so a glyph sits in a cell of that height with the cell's top at the drawing point.
  SizedFace Open(const FaceFile& file, const FontRequest& request) {
    SizedFace sized;
    if (!library || file.path.empty()) return sized;
    FT_Face raw = nullptr;
    if (FT_New_Face(library.get(), file.path.c_str(), file.index, &raw) != 0) return sized;
    FtFacePtr face(raw);
    if (!FT_IS_SCALABLE(face.get()) || face->units_per_EM == 0) return sized;
    if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) return sized;

    long em = face->units_per_EM;
    long ascent = face->ascender;
    long descent = -static_cast<long>(face->descender);
    if (ascent <= 0 || descent < 0 || ascent + descent <= 0) {
      ascent = em * 7 / 8;
      descent = em - ascent;
    }
    int height = std::clamp(request.height, -kMaxPixels, kMaxPixels);
    long yPixels = height > 0   ? (height * em + (ascent + descent) / 2) / (ascent + descent)
                   : height < 0 ? -height
                                : 16;
    yPixels = std::max(1L, yPixels);
    int width = std::min(std::abs(std::clamp(request.averageWidth, -kMaxPixels, kMaxPixels)),
                         kMaxPixels / 2);
    long xPixels = width > 0 ? 2L * width : yPixels;
    if (FT_Set_Pixel_Sizes(face.get(), static_cast<FT_UInt>(xPixels),
                           static_cast<FT_UInt>(yPixels)) != 0) {
      return sized;
    }
    sized.baseline = static_cast<int>((ascent * yPixels + em / 2) / em);
    sized.embolden = WantsBold(request) && !file.bold;
    sized.face = std::move(face);
    return sized;
  }

  // The first Japanese font file we know of that opens, when fontconfig gave none.
  SizedFace OpenStandIn(const FontRequest& request) {
    for (const char* path : KnownJapaneseFontFiles()) {
      SizedFace sized = Open(FaceFile{path, 0, false}, request);
      if (!sized.face) continue;
      if (!noticeTold && !notice) {
        notice =
            std::string("no Japanese font was found through fontconfig; the text is drawn in ") +
            (sized.face->family_name ? sized.face->family_name : "?") + " (" + path + ")";
      }
      return sized;
    }
    if (!noticeTold && !notice) {
      notice = "no Japanese font was found: the text cannot be drawn (install fonts-ipafont)";
    }
    return {};
  }

  SizedFont& Select(const FontRequest& request) {
    if (last && last->request == request) return *last;
    for (auto& font : fonts) {
      if (font->request == request) return *(last = font.get());
    }
    if (fonts.size() >= kMaxOpenFonts) DropAll();

    auto font = std::make_unique<SizedFont>();
    font->request = request;
    bool bold = WantsBold(request);
    font->primary = Open(Locate(FamilyFor(request.faceSjis, request.proportional), bold), request);
    if (!font->primary.face) {
      font->primary = Open(Locate(FallbackFor(request), bold), request);
      font->fallbackOpened = true;
    }
    if (!font->primary.face) {
      font->primary = OpenStandIn(request);
      font->standInOpened = true;
    }
    if (font->primary.face) {
      FT_Face face = font->primary.face.get();
      int xPixels = face->size->metrics.x_ppem;
      font->halfWidth = (xPixels + 1) / 2;
      // One pixel at the usual sizes, more for large glyphs.
      font->overstrike = std::max(1, (xPixels + 16) / 32);
    }
    fonts.push_back(std::move(font));
    return *(last = fonts.back().get());
  }

  void DropAll() {
    fonts.clear();
    last = nullptr;
    cachedBytes = 0;
  }

  void DropCells() {
    for (auto& font : fonts) font->cells.clear();
    cachedBytes = 0;
  }

  // The face that has the character, and its glyph index (0 when none has it).
  std::pair<SizedFace*, FT_UInt> FaceFor(SizedFont& font, char32_t cp) {
    SizedFace* sized = &font.primary;
    FT_UInt index = sized->face ? FT_Get_Char_Index(sized->face.get(), cp) : 0;
    if (index == 0) {
      if (!font.fallbackOpened) {
        font.fallbackOpened = true;
        font.fallback =
            Open(Locate(FallbackFor(font.request), WantsBold(font.request)), font.request);
      }
      sized = &font.fallback;
      index = sized->face ? FT_Get_Char_Index(sized->face.get(), cp) : 0;
    }
    // fontconfig may know no face at all, or none with kana: then a file we know stands in.
    if (index == 0 && !HasKana(font.fallback)) {
      if (!font.standInOpened) {
        font.standInOpened = true;
        font.standIn = OpenStandIn(font.request);
      }
      sized = &font.standIn;
      index = sized->face ? FT_Get_Char_Index(sized->face.get(), cp) : 0;
    }
    return {sized, index};
  }

  // Renders one character at pen position `penX`; returns the pen's advance in pixels.
  int Render(SizedFont& font, char32_t cp, int penX, std::vector<Piece>& pieces) {
    if (IsControl(cp)) return font.halfWidth;
    const auto [sized, index] = FaceFor(font, cp);
    if (index == 0) return font.halfWidth;
    FT_Face face = sized->face.get();
    const bool smooth = font.request.smooth;
    if (FT_Load_Glyph(face, index, smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO) != 0) {
      return font.halfWidth;
    }
    FT_GlyphSlot slot = face->glyph;
    int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
      return advance;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    // Synthetic bold overstrikes the glyph a few pixels to the right, as Windows does; growing
    // the outline instead would sprout spikes from the serifs of Mincho faces.
    int overstrike = sized->embolden ? font.overstrike : 0;
    Piece piece;
    piece.left = penX + slot->bitmap_left;
    piece.top = sized->baseline - slot->bitmap_top;
    piece.width = static_cast<int>(bitmap.width) + (bitmap.width > 0 ? overstrike : 0);
    piece.height = static_cast<int>(bitmap.rows);
    piece.bits.assign(static_cast<size_t>(piece.width) * piece.height, 0);
    const unsigned char* top = bitmap.buffer;
    if (bitmap.pitch < 0 && bitmap.rows > 0) {
      top -= static_cast<long>(bitmap.pitch) * (bitmap.rows - 1);
    }
    for (int y = 0; y < piece.height; ++y) {
      const unsigned char* row = top + static_cast<long>(bitmap.pitch) * y;
      uint8_t* out = piece.bits.data() + static_cast<size_t>(y) * piece.width;
      int lastInk = INT_MIN / 2;
      for (int x = 0; x < piece.width; ++x) {
        uint8_t coverage = 0;
        if (x < static_cast<int>(bitmap.width)) {
          bool ink = false;
          if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            ink = (row[x >> 3] >> (7 - (x & 7))) & 1;
            coverage = ink ? 255 : 0;
          } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            ink = row[x] > (bitmap.num_grays - 1) / 2;
            coverage =
                static_cast<uint8_t>(bitmap.num_grays > 1 ? row[x] * 255 / (bitmap.num_grays - 1)
                                     : row[x]             ? 255
                                                          : 0);
          }
          if (ink) lastInk = x;
        }
        if (!smooth) {
          out[x] = x - lastInk <= overstrike ? 1 : 0;
          continue;
        }
        // The overstrike of a smooth glyph: the strongest coverage of the pixels it spreads over.
        uint8_t strongest = coverage;
        for (int k = 1; k <= overstrike && x - k >= 0; ++k) {
          if (x - k < static_cast<int>(bitmap.width)) {
            const int from = x - k;
            uint8_t c = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
              c = ((row[from >> 3] >> (7 - (from & 7))) & 1) ? 255 : 0;
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1) {
              c = static_cast<uint8_t>(row[from] * 255 / (bitmap.num_grays - 1));
            }
            strongest = std::max(strongest, c);
          }
        }
        out[x] = strongest;
      }
    }
    if (piece.width > 0 && piece.height > 0) pieces.push_back(std::move(piece));
    return advance;
  }

  GlyphMask Rasterize(SizedFont& font, uint8_t first, uint8_t second) {
    std::vector<char32_t> chars = CellCharacters(first, second);
    std::vector<Piece> pieces;
    int penX = 0;
    for (char32_t cp : chars) penX += Render(font, cp, penX, pieces);

    // The mask is cut to the ink itself: the rasteriser's boxes carry blank rows and columns.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const Piece& p : pieces) {
      for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = p.bits.data() + static_cast<size_t>(y) * p.width;
        for (int x = 0; x < p.width; ++x) {
          if (!row[x]) continue;
          left = std::min(left, p.left + x);
          right = std::max(right, p.left + x + 1);
          top = std::min(top, p.top + y);
          bottom = std::max(bottom, p.top + y + 1);
        }
      }
    }
    GlyphMask mask;
    if (left >= right) return mask;
    mask.left = left;
    mask.top = top;
    mask.width = right - left;
    mask.height = bottom - top;
    mask.smooth = font.request.smooth;
    mask.bits.assign(static_cast<size_t>(mask.width) * mask.height, 0);
    for (const Piece& p : pieces) {
      for (int y = 0; y < p.height; ++y) {
        const uint8_t* in = p.bits.data() + static_cast<size_t>(y) * p.width;
        for (int x = 0; x < p.width; ++x) {
          if (in[x]) {
            uint8_t& out =
                mask.bits[static_cast<size_t>(p.top + y - top) * mask.width + (p.left + x - left)];
            out = mask.smooth ? std::max(out, in[x]) : 1;
          }
        }
      }
    }
    return mask;
  }

  // The one character a single byte stands for; a control character for one that is none.
  static char32_t SingleByteChar(uint8_t byte) {
    const char b = static_cast<char>(byte);
    const std::vector<char32_t> chars = DecodeUtf8(SjisToUtf8(std::string_view(&b, 1)));
    return chars.size() == 1 ? chars[0] : 0;
  }

  int LatinAdvance(const FontRequest& request, uint8_t byte) {
    SizedFont& font = Select(request);
    int& advance = font.advances[byte];
    if (advance >= 0) return advance;
    advance = font.halfWidth;
    const char32_t cp = SingleByteChar(byte);
    if (IsControl(cp)) return advance;
    const auto [sized, index] = FaceFor(font, cp);
    if (index == 0) return advance;
    FT_Face face = sized->face.get();
    const FT_Int32 load = request.smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face, index, load) != 0) return advance;
    // The bold overstrike widens the glyph; the pen makes room for it, as Windows does.
    advance = std::max(0, static_cast<int>((face->glyph->advance.x + 32) >> 6)) +
              (sized->embolden ? font.overstrike : 0);
    return advance;
  }

  int LatinKerning(const FontRequest& request, uint8_t left, uint8_t right) {
    SizedFont& font = Select(request);
    FT_Face face = font.primary.face.get();
    if (!face || !FT_HAS_KERNING(face)) return 0;
    const uint16_t key = static_cast<uint16_t>(left << 8 | right);
    auto known = font.kerning.find(key);
    if (known != font.kerning.end()) return known->second;
    int pixels = 0;
    const FT_UInt a = FT_Get_Char_Index(face, SingleByteChar(left));
    const FT_UInt b = FT_Get_Char_Index(face, SingleByteChar(right));
    FT_Vector delta{};
    if (a != 0 && b != 0 && FT_Get_Kerning(face, a, b, FT_KERNING_DEFAULT, &delta) == 0) {
      pixels = static_cast<int>((delta.x + 32) >> 6);
    }
    font.kerning.emplace(key, pixels);
    return pixels;
  }

  const GlyphMask& Cell(const FontRequest& request, uint8_t first, uint8_t second) {
    SizedFont& font = Select(request);
    uint16_t key = static_cast<uint16_t>(first << 8 | second);
    auto it = font.cells.find(key);
    if (it != font.cells.end()) return it->second;
    if (cachedBytes > kCacheBudget) DropCells();
    GlyphMask mask = Rasterize(font, first, second);
    cachedBytes += mask.bits.size() + sizeof(GlyphMask);
    return font.cells.emplace(key, std::move(mask)).first->second;
  }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

bool FontLibrary::FontExists(std::string_view faceSjis) {
  return impl_->FamilyInstalled(FamilyFor(faceSjis));
}

const GlyphMask& FontLibrary::Cell(const FontRequest& font, uint8_t first, uint8_t second) {
  return impl_->Cell(font, first, second);
}

int FontLibrary::LatinAdvance(const FontRequest& font, uint8_t byte) {
  return impl_->LatinAdvance(font, byte);
}

int FontLibrary::LatinKerning(const FontRequest& font, uint8_t left, uint8_t right) {
  return impl_->LatinKerning(font, left, right);
}

std::optional<std::string> FontLibrary::TakeStandInNotice() {
  if (!impl_->notice) return std::nullopt;
  impl_->noticeTold = true;
  return std::exchange(impl_->notice, std::nullopt);
}

std::span<const char* const> KnownJapaneseFontFiles() {
  // Debian's IPA fonts, then the alternatives that provide the same faces.
  static constexpr const char* kFiles[] = {
      "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
      "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
      "/usr/share/fonts/truetype/fonts-japanese-mincho.ttf",
      "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
  };
  return kFiles;
}

void FontLibrary::ClearCache() {
  impl_->DropAll();
}

}  // namespace twd3

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWD3_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TWD3_LEAK_CHECKED)
// fontconfig 2.14 loses a little memory while parsing its configuration in FcInit; the leak
// checker would otherwise fail every program that draws text. libdbus, which SDL uses to talk to
// the desktop, keeps a buffer until exit in the windowed program; libgettextpo a few bytes of a
// PO file it refuses. A program has one list, so it is this one, the tests' too.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libgettextpo\n";
}
#endif
