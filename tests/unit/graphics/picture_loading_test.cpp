/*
 * Checks how Surface::LoadPicture finds and decodes a picture by its name, using real files in a
 * temporary folder. The fixture makes a fresh folder for each test; Put writes files into it, and
 * Load passes on the fixture's plug-in table with the archive settings. Tables of cases pair names
 * with results for bitmaps, for plug-ins chosen by extension and for archives with their fallback
 * picture. The pictures are solid colours, so one pixel tells which file was loaded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "graphics/plugin_table.h"
#include "graphics/surface.h"
#include "platform/game_folder.h"
#include "support/test_pictures.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace twd3 {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveKind;
using testing::PixelOf;
using testing::Rgb;
using testing::Solid;

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kNotFound{1, 2, 3};

class PictureLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "twd3-pictures-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    folder_ = std::make_unique<GameFolder>(root_);
  }
  void TearDown() override {
    // The GameFolder goes before the directory it works on is deleted.
    folder_.reset();
    fs::remove_all(root_);
  }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Lets a name such as sub/inner.bmp be written without preparing its folder.
    fs::create_directories((root_ / name).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a test loads it.
    std::ofstream(root_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  LoadResult Load(Surface& s, std::string_view name, const ArchiveSettings& archive = {}) {
    return s.LoadPicture(*folder_, name, plugins_, archive);
  }

  fs::path root_;
  std::unique_ptr<GameFolder> folder_;
  // Starts out with rows for JPG and GIF but none for PNG or MAG, which the first test relies on.
  // Each test has its own table, so registering a plug-in in one does not affect another.
  PluginTable plugins_ = PluginTable::BuiltIn();
};

TEST_F(PictureLoading, NameDecidesBetweenBitmapAndPlugin) {
  const std::vector<uint8_t> redBmp = testing::BmpOf(Solid(3, 2, kRed));
  const std::vector<uint8_t> bluePng = testing::PngOf(Solid(2, 2, kBlue));
  Put("bg.bmp", redBmp);
  Put("low.Bmp", redBmp);
  Put("a.b.bmp", redBmp);
  Put("a.b.jpg", testing::JpegOf(Solid(8, 8, kRed)));
  Put("photo.jpg", testing::JpegOf(Solid(8, 8, kBlue)));
  Put("anim.gif", testing::MakeGif({.screenWidth = 2,
                                    .screenHeight = 1,
                                    .width = 2,
                                    .height = 1,
                                    .palette = {{0, 0, 0}, kBlue},
                                    .indices = {1, 1}}));
  Put("plain.png", bluePng);
  Put("png.jpg", bluePng);       // content wins over the name
  Put("broken.jpg", {1, 2, 3});  // a JPEG plug-in that fails
  Put("pic.mag", {1, 2, 3});     // a plug-in we do not have
  Put("bmp", redBmp);            // ends in BMP, no dot needed
  Put("noext", redBmp);
  Put("sub/inner.bmp", redBmp);

  // A name ending in BMP is read as a bitmap, however many dots it has. Otherwise the text after
  // the first dot picks the plug-in, so A.B.BMP loads while A.B.JPG looks for B.JPG and finds no
  // row.
  struct Case {
    const char* name;
    LoadResult result;
    std::optional<Rgb> pixel;  // at (0, 0)
  } cases[] = {
      {"BG.BMP", LoadResult::kLoaded, kRed},
      {"LOW.BMP", LoadResult::kLoaded, kRed},
      {"low.bmp", LoadResult::kLoaded, kRed},
      {"A.B.BMP", LoadResult::kLoaded, kRed},
      {"A.B.JPG", LoadResult::kNothing, {}},  // extension B.JPG is in no row
      {"PHOTO.JPG", LoadResult::kLoaded, {}},
      {"ANIM.GIF", LoadResult::kLoaded, kBlue},
      {"PLAIN.PNG", LoadResult::kNothing, {}},  // PNG is not registered
      {"PNG.JPG", LoadResult::kLoaded, kBlue},
      {"BROKEN.JPG", LoadResult::kNothing, {}},
      {"PIC.MAG", LoadResult::kNothing, {}},  // not registered either
      {"BMP", LoadResult::kLoaded, kRed},
      {"NOEXT", LoadResult::kNothing, {}},
      {"MISSING.BMP", LoadResult::kNothing, {}},
      {"SUB\\INNER.BMP", LoadResult::kLoaded, kRed},
      {"", LoadResult::kNothing, {}},
  };
  for (const Case& c : cases) {
    Surface s;
    EXPECT_EQ(Load(s, c.name), c.result) << c.name;
    EXPECT_EQ(s.Empty(), c.result != LoadResult::kLoaded) << c.name;
    // JPEG is lossy, so PHOTO.JPG gives no exact colour to compare.
    if (c.pixel) {
      EXPECT_EQ(PixelOf(s, 0, 0), *c.pixel) << c.name;
    }
  }

  // Registering the extension is enough to make the same PNG load. MAG then has a row but no
  // decoder behind it, which is reported differently from a name that no row covers.
  ASSERT_TRUE(plugins_.Register("PNG", "ifpng.spi"));
  ASSERT_TRUE(plugins_.Register("MAG", "ifmag.spi"));
  Surface png, mag;
  EXPECT_EQ(Load(png, "PLAIN.PNG"), LoadResult::kLoaded);
  EXPECT_EQ(PixelOf(png, 1, 1), kBlue);
  EXPECT_EQ(Load(mag, "PIC.MAG"), LoadResult::kPluginUnavailable);
  EXPECT_TRUE(mag.Empty());
}

TEST_F(PictureLoading, EveryDepthBecomesTwentyFourBitsAndFailuresLeaveTheSurface) {
  // The one palette entry is stored blue first, so {0, 0, 255, 0} is red, and each pixel uses
  // entry 0.
  testing::BmpLayout eightBit{.width = 640,
                              .height = 480,
                              .bits = 8,
                              .coloursUsed = 1,
                              .table = {0, 0, 255, 0},
                              .pixels = std::vector<uint8_t>(640 * 480, 0)};
  Put("eight.bmp", testing::MakeBmp(eightBit));
  Surface s;
  ASSERT_EQ(Load(s, "EIGHT.BMP"), LoadResult::kLoaded);
  EXPECT_EQ(s.width, 640);
  EXPECT_EQ(s.height, 480);
  // 640 * 3 bytes, already a multiple of 4, so the rows have no padding.
  EXPECT_EQ(s.stride, 1920);
  EXPECT_EQ(PixelOf(s, 639, 479), kRed);

  Put("broken.bmp", {'B', 'M', 0, 0});
  // Filled beforehand to show that a failed load keeps what the surface held.
  Surface kept = Solid(1, 1, kBlue);
  EXPECT_EQ(Load(kept, "BROKEN.BMP"), LoadResult::kNothing);
  EXPECT_EQ(PixelOf(kept, 0, 0), kBlue);
}

TEST_F(PictureLoading, ArchiveModeTakesEntriesAndFallsBackToNotFound) {
  Put("notfound.bmp", testing::BmpOf(Solid(1, 1, kNotFound)));
  Put("pics.zip",
      testing::MakeArchive(ArchiveKind::kZip, {{"bg01.bmp", testing::BmpOf(Solid(2, 2, kRed))},
                                               {"cg/face.jpg", testing::PngOf(Solid(2, 2, kBlue))},
                                               {"broken.bmp", {1, 2, 3}}}));
  Put("bg02.bmp", testing::BmpOf(Solid(2, 2, kBlue)));  // in the folder, not in the archive
  // The plug-in, the archive's name and whether archive mode is on, in that order; the cases below
  // change one of them at a time.
  const ArchiveSettings on{"axzip.spi", "PICS.ZIP", true};

  // With archive mode on, a missing entry or archive gives notfound.bmp, even when the folder has
  // a picture of that name, as with BG02.BMP. An entry that is found but cannot be decoded gets no
  // fallback, and an unusable plug-in has a result of its own.
  struct Case {
    const char* name;
    ArchiveSettings archive;
    LoadResult result;
    std::optional<Rgb> pixel;
  } cases[] = {
      {"BG01.BMP", on, LoadResult::kLoaded, kRed},
      {"CG\\FACE.JPG", on, LoadResult::kLoaded, kBlue},
      {"BG02.BMP", on, LoadResult::kLoaded, kNotFound},  // missing entry
      {"BROKEN.BMP", on, LoadResult::kNothing, {}},      // extracted but not a picture
      {"BG01.BMP", {"axzip.spi", "MISSING.ZIP", true}, LoadResult::kLoaded, kNotFound},
      {"BG01.BMP", {"axzip.spi", "", true}, LoadResult::kLoaded, kNotFound},
      {"BG01.BMP", {"", "PICS.ZIP", true}, LoadResult::kArchiveHandlerUnavailable, {}},
      {"BG01.BMP", {"none", "PICS.ZIP", true}, LoadResult::kArchiveHandlerUnavailable, {}},
      {"BG02.BMP", {"axzip.spi", "PICS.ZIP", false}, LoadResult::kLoaded, kBlue},  // ARCOFF
      {"BG01.BMP", {"axzip.spi", "PICS.ZIP", false}, LoadResult::kNothing, {}},
  };
  for (const Case& c : cases) {
    Surface s;
    EXPECT_EQ(Load(s, c.name, c.archive), c.result)
        << c.name << " from " << c.archive.archiveFileName;
    if (c.pixel) {
      EXPECT_EQ(PixelOf(s, 0, 0), *c.pixel) << c.name;
    }
  }
  // The fallback stays; nothing extracted is left behind.
  EXPECT_TRUE(fs::exists(root_ / "notfound.bmp"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(root_)) ++files;
  // notfound.bmp, pics.zip and bg02.bmp.
  EXPECT_EQ(files, 3u);

  // Without the fallback the same request loads nothing, though bg02.bmp still lies in the folder.
  fs::remove(root_ / "notfound.bmp");
  Surface s;
  EXPECT_EQ(Load(s, "BG02.BMP", on), LoadResult::kNothing);
}

}  // namespace
}  // namespace twd3
