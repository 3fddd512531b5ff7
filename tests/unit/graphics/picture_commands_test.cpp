// BG, PLACE, PUTSP, DELSP and the colour filters on the engine's layers.
#include <gtest/gtest.h>

#include "support/game_run.h"
#include "support/test_pictures.h"

namespace twd3 {
namespace {

using testing::PixelOf;
using testing::Rgb;
using testing::Solid;

// A game with the given scenario and two pictures: a 640x480 background and a 4x3 sprite whose
// top row is the key colour (magenta) and whose other rows are blue.
struct PictureGame {
  // The run is built without starting it, so that the pictures are in the folder before Start is
  // called at the end.
  explicit PictureGame(const std::string& scenario) : run({{"0.txt", scenario}}, false) {
    Write("BACK.BMP", Solid(640, 480, {10, 20, 30}));
    Surface sprite = Solid(4, 3, {0, 0, 200});
    for (int x = 0; x < 4; ++x) testing::SetPixel(sprite, x, 0, {255, 0, 255});
    testing::SetPixel(sprite, 0, 2, {1, 2, 3});  // bottom-left
    Write("sp.bmp", sprite);
    // Larger than a background may be; the error cases use it.
    Write("big.bmp", Solid(800, 600, {1, 1, 1}));
    EXPECT_TRUE(run.Start());
  }
  void Write(const std::string& name, const Surface& s) {
    auto bytes = testing::BmpOf(s);
    run.WriteRaw(name, std::string(bytes.begin(), bytes.end()));
  }
  SceneSurfaces& S() { return run.Engine().surfaces; }
  test::GameRun run;
};

TEST(PictureCommands, BackgroundsFromPicturesAndColours) {
  struct Case {
    const char* command;
    Rgb colour;
    const char* record;
  };
  const Case cases[] = {{"BG \"back.bmp\"", {10, 20, 30}, "BACK.BMP"},
                        {"BG black", {0, 0, 0}, "black"},
                        {"BG White", {255, 255, 255}, "white"},
                        {"BG #FF8000", {255, 128, 0}, "\\FF8000"}};
  for (const Case& c : cases) {
    // A sprite is put down first, in a slot of exactly its size, so that there is something for BG
    // to clear.
    PictureGame g(std::string("*START\nPLACE 0,0,0,3,2\nPUTSP 0,\"sp.bmp\"\n") + c.command +
                  "\nCLICK\n");
    g.run.Advance(100);
    EXPECT_EQ(g.run.Output(), "") << c.command;
    EXPECT_EQ(PixelOf(g.S().backgroundSurface, 639, 479), c.colour) << c.command;
    // A picture is recorded under its upper-case name, a colour word in lower case, and a colour
    // number as a backslash and its digits.
    EXPECT_EQ(g.run.Engine().pictures.backgroundName, c.record);
    // BG clears the sprites but keeps their rectangles.
    EXPECT_EQ(PixelOf(g.S().spriteLayer, 0, 2), (Rgb{255, 0, 255})) << c.command;
    EXPECT_EQ(g.run.Engine().pictures.sprites[0].file, "");
    EXPECT_EQ(g.run.Engine().pictures.sprites[0].right, 3);
  }
}

TEST(PictureCommands, SpritesStandOnTheBottomLeftOfTheirSlot) {
  // Slot 1 covers columns 10 to 15 and rows 20 to 25, of which the picture fills columns 10 to 13
  // and rows 23 to 25. Slot 2 gets a sprite without a PLACE.
  PictureGame g("*START\nPLACE 1,10,20,15,25\nPUTSP 1,\"SP.BMP\"\nPUTSP 2,\"sp.bmp\"\nCLICK\n");
  g.run.Advance(100);
  EXPECT_EQ(g.run.Output(), "");
  // The 4x3 picture in a 6x6 slot: its bottom row on row 25, its left column on column 10.
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 10, 25), (Rgb{1, 2, 3}));
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 13, 24), (Rgb{0, 0, 200}));
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 10, 23), (Rgb{255, 0, 255}));  // the key row
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 14, 25), (Rgb{255, 0, 255}));  // beyond the picture
  // A slot never placed covers pixel (0, 0) with the picture's bottom-left pixel.
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 1, 0), (Rgb{255, 0, 255}));
}

TEST(PictureCommands, DelspClearsARectangleOrEverything) {
  PictureGame g(
      "*START\nPLACE 1,10,20,15,25\nPUTSP 1,\"sp.bmp\"\nPUTSP 2,\"sp.bmp\"\nDELSP 1\nCLICK\n"
      "DELSP -1\nCLICK\n");
  // The script stops at the first CLICK, between the two DELSP commands, so that clearing one slot
  // can be told from clearing them all.
  g.run.Advance(100);
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 10, 25), (Rgb{255, 0, 255}));
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(g.run.Engine().pictures.sprites[2].file, "SP.BMP");
  // The click lets the script go on to DELSP -1.
  g.run.Click();
  g.run.Advance(100);
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 0, 0), (Rgb{255, 0, 255}));
  EXPECT_EQ(g.run.Engine().pictures.sprites[2].file, "");
}

TEST(PictureCommands, Errors) {
  // A missing picture gives the same message as one of the wrong size. PLACE takes a slot number
  // and two corners; 640 and 480 lie one past the last column and row.
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"BG \"big.bmp\"", "背景画像は640x480固定です"},
      {"BG \"missing.bmp\"", "背景画像は640x480固定です"},
      {"BG #F80", "命令BG:ＲＧＢ指定はBG #rrggbb rr,gg,bbは二桁の１６進数"},
      {"BG RED", "BG命令への指定が間違っています"},
      {"PLACE 10,0,0,1,1", "命令PLACEでエラー。位置番号は０から９までです"},
      {"PLACE 0,0,0,640,10", "命令PLACEへの座標指定が範囲外です。範囲(0,0)-(639,379)"},
      {"PLACE 0,0,0,10,480", "命令PLACEへの座標指定が範囲外です。範囲(0,0)-(639,379)"},
      {"PUTSP 10,\"sp.bmp\"", "命令PUTSP:位置指定番号は０から９までです"},
      {"DELSP 10", "命令DELSP:位置指定番号は－１から９まで(－１は全部消す）です"},
      {"DELSP -2", "命令DELSP:位置指定番号は－１から９まで(－１は全部消す）です"},
      {"MONOCRO #12345", "命令MONOCRO:ＲＧＢ指定はMONOCRO #rrggbb rr,gg,bbは二桁の１６進数"},
  };
  for (const Case& c : cases) {
    PictureGame g(std::string("*START\n") + c.command + "\nCLICK\n");
    g.run.Advance(100);
    // The whole output is compared, so a second message after the first would fail the case.
    EXPECT_EQ(g.run.Output(), std::string("[box] twd3 | ") + c.message + "\n") << c.command;
  }
  // The ends of the ranges are accepted, slots 0 and 9 and the corner (639, 479), and so is a
  // rectangle with its corners reversed.
  PictureGame ok("*START\nPLACE 0,0,0,639,479\nPLACE 9,639,479,0,0\nCLICK\n");
  ok.run.Advance(100);
  EXPECT_EQ(ok.run.Output(), "");
}

TEST(PictureCommands, TintsAndNegative) {
  struct Case {
    const char* command;
    Rgb from, to;
  };
  // MONO gives the average, (200 + 100 + 50) / 3 = 116. MONOCRO scales its colour by that grey, so
  // white becomes the colour itself: 0x11, 0x22, 0x33 are 17, 34, 51. The character before the
  // digits need not be '#'. NEGA takes each channel from 255.
  const Case cases[] = {{"MONO", {200, 100, 50}, {116, 116, 116}},
                        {"MONO", {10, 10, 10}, {10, 10, 10}},
                        {"MONOCRO #FF0000", {200, 100, 50}, {116, 0, 0}},
                        {"MONOCRO X112233", {255, 255, 255}, {17, 34, 51}},
                        {"NEGA", {200, 100, 50}, {55, 155, 205}}};
  for (const Case& c : cases) {
    // WAIT 1 holds the command back until the second Advance, which leaves time to set the scene's
    // colour in between.
    PictureGame g(std::string("*START\nWAIT 1\n") + c.command + "\nCLICK\n");
    g.run.Advance(100);
    g.S().sceneSurface.Fill(static_cast<uint8_t>(c.from.red), static_cast<uint8_t>(c.from.green),
                            static_cast<uint8_t>(c.from.blue));
    g.run.Advance(100);
    EXPECT_EQ(PixelOf(g.S().sceneSurface, 5, 5), c.to) << c.command;
    EXPECT_EQ(PixelOf(g.S().screenSurface, 5, 5), c.to) << c.command;
    // Column 5 starts at byte 5 * 3 = 15, and the client stores blue first.
    const uint8_t* shown = g.run.Host().Client().Row(5) + 15;
    EXPECT_EQ((Rgb{shown[2], shown[1], shown[0]}), c.to) << c.command;
  }
}

TEST(PictureCommands, TransparentChangesTheKeyAndClearsTheLayer) {
  PictureGame g("*START\nPUTSP 0,\"sp.bmp\"\nTRANSPARENT 0,0,200\nTRANSRANGE 30\nCLICK\n");
  g.run.Advance(100);
  // Slot 0 was never placed, so the sprite's (1, 2, 3) stood here. The layer is refilled with the
  // new key, while the slot keeps its file name.
  EXPECT_EQ(PixelOf(g.S().spriteLayer, 0, 0), (Rgb{0, 0, 200}));
  EXPECT_EQ(g.run.Engine().pictures.sprites[0].file, "SP.BMP");
  EXPECT_EQ(g.S().transRange, 30);
}

}  // namespace
}  // namespace twd3

namespace twd3 {
namespace {

// QUAKEX shakes one round more than its number, and 2147483647 + 1 does not fit an int, so the
// number has to be capped first. The time is 100 ms to the next tick, 1000 rounds of 8 ms and 10
// ms at the end: 8110 ms.
TEST(PictureCommands, AHugeQuakeIsCutToAThousandRounds) {
  test::GameRun run({{"0.txt", "*START\nWAIT 1\nQUAKEX 2147483647\nCLICK\n"}});
  run.Advance(100);
  const uint64_t before = run.Host().Now();
  run.Advance(100);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
  EXPECT_EQ(run.Host().Now() - before, 100u + 1000 * 8 + 10);
}

}  // namespace
}  // namespace twd3
