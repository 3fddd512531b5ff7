// Needs the IPA fonts (fonts-ipafont-mincho, fonts-ipafont-gothic) installed.

#include "formats/font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "formats/sjis.h"

namespace twd3 {
namespace {

const std::string kMincho = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";  // ＭＳ 明朝

int Ink(const GlyphMask& mask) {
  int n = 0;
  for (uint8_t b : mask.bits) n += b;
  return n;
}

// The mask's ink as a set of cell coordinates, so masks of different boxes compare.
std::vector<std::pair<int, int>> InkPixels(const GlyphMask& mask, int shiftX = 0) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (mask.At(x, y)) out.emplace_back(mask.left + x + shiftX, mask.top + y);
    }
  }
  return out;
}

class FontTest : public ::testing::Test {
 protected:
  GlyphMask Cell(const FontRequest& request, const std::string& twoBytes) {
    return fonts.Cell(request, static_cast<uint8_t>(twoBytes[0]),
                      static_cast<uint8_t>(twoBytes[1]));
  }
  GlyphMask Cell(const std::string& twoBytes) { return Cell(request, twoBytes); }

  FontLibrary fonts;
  FontRequest request{kMincho, 32, 16, 700};
};

TEST_F(FontTest, InstalledFacesExistAndOthersDoNot) {
  const struct {
    std::string utf8;
    bool exists;
  } kCases[] = {
      {"ＭＳ 明朝", true},
      {"ＭＳ ゴシック", true},
      {"ＭＳ Ｐ明朝", true},
      {"ＭＳ Ｐゴシック", true},
      {"MS Mincho", true},
      {"IPAGothic", true},
      {"IPAMincho", true},
      {"ipapgothic", true},
      {"IPA明朝", true},
      {"ＭＳ 明朝体", false},
      {"MSMincho", false},
      {"No Such Face 4711", false},
      {"ＨＧ創英角ポップ体", false},
      {"", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(fonts.FontExists(Utf8ToSjis(c.utf8)), c.exists) << c.utf8;
  }
  // The bytes as a scenario gives them, and a name read up to its terminator.
  EXPECT_TRUE(fonts.FontExists(kMincho));
  EXPECT_TRUE(fonts.FontExists(std::string("IPAGothic\0junk", 14)));
}

TEST_F(FontTest, FullWidthGlyphFillsItsCell) {
  for (const char* text : {"漢", "永", "あ", "Ａ"}) {
    GlyphMask mask = Cell(Utf8ToSjis(text));
    ASSERT_FALSE(mask.Empty()) << text;
    EXPECT_GE(mask.left, 0) << text;
    EXPECT_GE(mask.top, 0) << text;
    EXPECT_LE(mask.left + mask.width, 33) << text;  // the synthetic bold may add a pixel
    EXPECT_LE(mask.top + mask.height, 32) << text;
  }
  GlyphMask kanji = Cell(Utf8ToSjis("漢"));
  EXPECT_GE(kanji.width, 26);
  EXPECT_GE(kanji.height, 26);
}

TEST_F(FontTest, CellFollowsTheRequestedSize) {
  const struct {
    int height, averageWidth;
    int maxWidth, maxHeight;
  } kSizes[] = {
      {16, 8, 17, 16},    // small square cells
      {24, 12, 25, 24},   // FONT 24,24
      {32, 8, 17, 32},    // narrow: a full-width glyph spans about twice the average width
      {32, 32, 65, 32},   // wide
      {-20, 10, 21, 24},  // a negative height is the em square
  };
  for (const auto& s : kSizes) {
    FontRequest sized = request;
    sized.height = s.height;
    sized.averageWidth = s.averageWidth;
    GlyphMask mask = Cell(sized, Utf8ToSjis("漢"));
    ASSERT_FALSE(mask.Empty()) << s.height << "x" << s.averageWidth;
    EXPECT_GE(mask.left, 0);
    EXPECT_GE(mask.top, 0);
    EXPECT_LE(mask.left + mask.width, s.maxWidth) << s.height << "x" << s.averageWidth;
    EXPECT_LE(mask.top + mask.height, s.maxHeight) << s.height << "x" << s.averageWidth;
    EXPECT_GE(mask.width, s.maxWidth * 2 / 3) << s.height << "x" << s.averageWidth;
  }
}

TEST_F(FontTest, SingleByteCharactersShareTheCellHalfEach) {
  // The right half holds the same glyph as the left one, half a cell further on.
  for (const char* glyph : {"A", "7", "ｱ", "ﾞ"}) {
    std::string left = Utf8ToSjis(glyph) + " ";
    std::string right = " " + Utf8ToSjis(glyph);
    GlyphMask l = Cell(left), r = Cell(right);
    ASSERT_FALSE(l.Empty()) << glyph;
    EXPECT_EQ(InkPixels(l, 16), InkPixels(r)) << glyph;
    EXPECT_LE(l.left + l.width, 17) << glyph;
  }
  GlyphMask pair = Cell("AB");
  GlyphMask a = Cell("A "), b = Cell(" B");
  auto ink = InkPixels(a);
  auto inkB = InkPixels(b);
  ink.insert(ink.end(), inkB.begin(), inkB.end());
  std::sort(ink.begin(), ink.end(), [](auto p, auto q) {
    return std::tie(p.second, p.first) < std::tie(q.second, q.first);
  });
  EXPECT_EQ(InkPixels(pair), ink);
}

TEST_F(FontTest, LatinTextHasWidthsOfItsOwnAndKerningWhereTheFaceHasIt) {
  // The grid's Mincho gives every letter half a cell; its proportional twin does not.
  FontRequest latin = request;
  latin.proportional = true;
  const int i = fonts.LatinAdvance(latin, 'i'), m = fonts.LatinAdvance(latin, 'm');
  EXPECT_GT(i, 0);
  EXPECT_LT(i, m);
  EXPECT_NE(InkPixels(Cell(latin, std::string("m\0", 2))),
            InkPixels(Cell(request, std::string("m\0", 2))));
  // Bytes that are no character keep a half's advance and draw nothing.
  EXPECT_EQ(fonts.LatinAdvance(latin, 0x80), fonts.LatinAdvance(latin, 0xFD));
  EXPECT_TRUE(Cell(latin, std::string("\x80\0", 2)).Empty());
  // The IPA faces have no kerning table; DejaVu Serif's pulls "AV" together.
  EXPECT_EQ(fonts.LatinKerning(latin, 'A', 'V'), 0);
  FontRequest dejavu{"DejaVu Serif", 32, 16, 400, false, true};
  if (!fonts.FontExists(dejavu.faceSjis)) GTEST_SKIP() << "DejaVu Serif is not installed";
  EXPECT_LT(fonts.LatinKerning(dejavu, 'A', 'V'), 0);
  EXPECT_EQ(fonts.LatinKerning(dejavu, 'x', 'x'), 0);
}

TEST_F(FontTest, UndecodableBytesDrawNothingButKeepTheirHalf) {
  EXPECT_TRUE(Cell(std::string("\x82\0", 2)).Empty());  // odd string: last byte with the NUL
  EXPECT_TRUE(Cell(std::string("\0\0", 2)).Empty());
  EXPECT_TRUE(Cell("\xFF\xFF").Empty());
  EXPECT_TRUE(Cell("  ").Empty());
  // A lead byte whose trail does not pair with it: the trail still draws, in its own half.
  EXPECT_EQ(InkPixels(Cell("\x82\x41")), InkPixels(Cell(" A")));
  EXPECT_EQ(InkPixels(Cell(std::string("\0A", 2))), InkPixels(Cell(" A")));
}

TEST_F(FontTest, EveryByteCombinationGivesASaneMask) {
  for (int first = 0; first < 256; ++first) {
    for (int second : {0x00, 0x20, 0x40, 0x7F, 0x80, 0x9F, 0xA0, 0xFC, 0xFF}) {
      const GlyphMask& mask =
          fonts.Cell(request, static_cast<uint8_t>(first), static_cast<uint8_t>(second));
      ASSERT_EQ(mask.bits.size(), static_cast<size_t>(mask.width) * mask.height);
      for (uint8_t b : mask.bits) ASSERT_LE(b, 1);
      if (!mask.Empty()) {
        EXPECT_GE(mask.left, -16) << first << "," << second;
        EXPECT_LE(mask.left + mask.width, 48) << first << "," << second;
        EXPECT_GE(mask.top, -8) << first << "," << second;
        EXPECT_LE(mask.top + mask.height, 40) << first << "," << second;
      }
    }
  }
}

TEST_F(FontTest, CachedCellsAreTheSame) {
  std::string kanji = Utf8ToSjis("猫");
  const GlyphMask* first = &fonts.Cell(request, kanji[0], kanji[1]);
  GlyphMask copy = *first;
  EXPECT_EQ(&fonts.Cell(request, kanji[0], kanji[1]), first);
  Cell("AB");
  EXPECT_EQ(Cell(kanji), copy);
  fonts.ClearCache();
  EXPECT_EQ(Cell(kanji), copy);
}

TEST_F(FontTest, WeightFaceAndSizeTakeEffectAtTheNextCell) {
  std::string kanji = Utf8ToSjis("書");
  FontRequest regular = request;
  regular.weight = 400;
  GlyphMask bold = Cell(kanji);
  GlyphMask thin = Cell(regular, kanji);
  // The bold strike keeps every pixel of the regular glyph and thickens its strokes.
  EXPECT_GT(Ink(bold), Ink(thin) * 11 / 10);
  EXPECT_EQ(bold.width, thin.width + 1);
  for (auto [x, y] : InkPixels(thin)) {
    EXPECT_EQ(bold.At(x - bold.left, y - bold.top), 1) << x << "," << y;
  }
  // Weights snap to the nearest of regular and bold.
  for (int weight : {0, 100, 550}) {
    FontRequest w = request;
    w.weight = weight;
    EXPECT_EQ(Cell(w, kanji), thin) << weight;
  }
  for (int weight : {551, 800, 1000}) {
    FontRequest w = request;
    w.weight = weight;
    EXPECT_EQ(Cell(w, kanji), bold) << weight;
  }
  FontRequest gothic = regular;
  gothic.faceSjis = Utf8ToSjis("ＭＳ ゴシック");
  EXPECT_NE(Cell(gothic, kanji), thin);
  FontRequest small = regular;
  small.height = 16;
  small.averageWidth = 8;
  EXPECT_LT(Cell(small, kanji).height, thin.height);
  EXPECT_EQ(Cell(regular, kanji), thin);
}

TEST_F(FontTest, MissingFaceStillDrawsJapanese) {
  FontRequest missing = request;
  missing.faceSjis = "No Such Face 4711";
  GlyphMask mask = Cell(missing, Utf8ToSjis("漢"));
  EXPECT_FALSE(mask.Empty());
  EXPECT_LE(mask.top + mask.height, 32);
}

// fontconfig configured with no font at all (as in a bare container): a file of Debian's IPA
// fonts draws the text, and the player is told once which face stood in. The child is a fresh
// process, so fontconfig starts from the empty configuration.
[[noreturn]] void DrawWithoutFontconfigFonts(const std::filesystem::path& config) {
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  FontLibrary fonts;
  const std::string kanji = Utf8ToSjis("漢");
  const FontRequest request{kMincho, 32, 16, 700};
  const bool drawn = !fonts.Cell(request, kanji[0], kanji[1]).Empty();
  const std::string notice = fonts.TakeStandInNotice().value_or("");
  fonts.Cell(request, kanji[0], kanji[1]);
  const bool once = !fonts.TakeStandInNotice();
  std::fprintf(stderr, "%s\n", notice.c_str());
  _exit(drawn && once && notice.find("the text is drawn in IPAMincho") != std::string::npos ? 0
                                                                                            : 1);
}

TEST(FontStandIn, AFontFileStandsInWhenFontconfigKnowsNone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path config =
      std::filesystem::path(testing::TempDir()) / "twd3-empty-fonts.conf";
  std::FILE* f = std::fopen(config.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
  std::fclose(f);
  EXPECT_EXIT(DrawWithoutFontconfigFonts(config), testing::ExitedWithCode(0),
              "the text is drawn in IPAMincho");
}

TEST_F(FontTest, OutlandishRequestsStayBounded) {
  const FontRequest kRequests[] = {
      {kMincho, 0, 0, 400},
      {kMincho, 1, 1, 400},
      {kMincho, -1, -1, -5},
      {kMincho, 100000, 16, 700},
      {kMincho, 32, -100000, 5000},
      {kMincho, -2147483647 - 1, 2147483647, 700},
      {"", 32, 16, 700},
      {std::string(300, '\x82'), 32, 16, 700},
  };
  for (const FontRequest& s : kRequests) {
    for (const char* text : {"漢", "AB"}) {
      const GlyphMask& mask = Cell(s, Utf8ToSjis(text));
      EXPECT_EQ(mask.bits.size(), static_cast<size_t>(mask.width) * mask.height);
      EXPECT_LE(mask.width, 2100) << s.height << "x" << s.averageWidth;
      EXPECT_LE(mask.height, 1100) << s.height << "x" << s.averageWidth;
    }
  }
}

}  // namespace
}  // namespace twd3
