// MOSAICOUT, QUAKEX, QUAKEY and ZOOM on the picture of the last PRINT, frame by frame.
#include "engine/effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command_table.h"
#include "shown_frames.h"

namespace twd3 {
namespace {

using test::GameRun;
using testing::ClientPixel;
using testing::Gradient;
using testing::InvertedGradient;
using testing::PixelOf;
using testing::Rgb;
using testing::SamePixels;
using testing::ShownFrames;

// A game whose first statement is `statement`, then a click wait. The last PRINT showed `scene`;
// the screen holds it under a dimmed text window. Nothing runs before the first tick at 100 ms.
std::unique_ptr<GameRun> Game(const std::string& statement, const Surface& scene) {
  auto run =
      std::make_unique<GameRun>(std::initializer_list<std::pair<const std::string, std::string>>{
          {"0.txt", "*START\n" + statement + "\nCLICK\n"}});
  Engine& w = run->Engine();
  w.surfaces.sceneSurface = scene;
  w.surfaces.screenSurface = scene;
  // Halved so that the screen differs from the scene: an effect that started from screenSurface
  // instead of sceneSurface would show dark pixels.
  for (uint8_t& b : w.surfaces.screenSurface.pixels) b = static_cast<uint8_t>(b >> 1);
  w.PresentScreen();
  w.text.windowDimmed = 1;
  return run;
}

TEST(Mosaicout, LeavesTheCoarsestMosaicAndNoSprites) {
  const Surface scene = Gradient(640, 480);
  auto run = Game("MOSAICOUT", scene);
  Engine& w = run->Engine();
  // Marks the layer and two slots so that their clearing can be seen.
  w.surfaces.spriteLayer.Fill(10, 20, 30);
  w.pictures.sprites[3] = SpriteSlot{1, 2, 3, 4, "A.BMP"};
  w.pictures.sprites[9].file = "B.BMP";
  ShownFrames log(*run, {}, true);
  run->Advance(100);
  // The first tick at 100 ms, four steps of 151 ms and 10 ms at the end: 714 ms.
  EXPECT_EQ(run->Host().Now(), 100u + 4 * 151 + 10);
  ASSERT_EQ(log.frames.size(), 5u);
  // The undimmed scene comes first, before the four mosaics.
  EXPECT_TRUE(SamePixels(scene, *log.frames[0].client));
  const int sizes[] = {20, 40, 80, 160};
  for (int k = 0; k < 4; ++k) {
    const int s = sizes[k];
    EXPECT_EQ(log.frames[k + 1].time, 100u + 151 * k);
    // Probes the bottom-left corner of the second block across and down, which must have the
    // colour of the block's centre: for s = 20, (20, 39) shows the scene's (30, 30).
    EXPECT_EQ(ClientPixel(*log.frames[k + 1].client, s, s + s - 1),
              PixelOf(scene, s + s / 2, s + s / 2))
        << s;
  }
  // screenSurface keeps what the window shows: 160-pixel blocks in their centre's colour.
  const Surface& screen = w.surfaces.screenSurface;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Integer division finds the block: x = 639 gives 3 * 160 + 80 = 560. Both 640 and 480 are
      // multiples of 160, so no block is cut off at an edge.
      ASSERT_EQ(PixelOf(screen, x, y), PixelOf(scene, x / 160 * 160 + 80, y / 160 * 160 + 80))
          << x << "," << y;
    }
  }
  EXPECT_TRUE(SamePixels(screen, run->Host().Client()));
  EXPECT_EQ(w.text.windowDimmed, 0);
  Surface key = Surface::Create(640, 480);
  key.Fill(255, 0, 255);
  EXPECT_EQ(w.surfaces.spriteLayer.pixels, key.pixels);
  for (const SpriteSlot& slot : w.pictures.sprites) EXPECT_EQ(slot.file, "");
  EXPECT_EQ(w.pictures.sprites[3].right, 3);  // the rectangles stay
  EXPECT_EQ(run->State(), ExecState::CommandClickWait);
  EXPECT_EQ(run->Output(), "");
}

// The offsets a shake draws: for each amplitude factor, 0 3 6 | 9 6 3 0 one way, the same the
// other way.
std::vector<int> ShakeOffsets(int n) {
  std::vector<int> offsets;
  // The amplitude factor falls from n + 1 to 1: n = 2 gives peaks of 27, 18 and 9 pixels and 3 *
  // 14 = 42 offsets, while n = -1 or less gives none.
  for (int k = n + 1; k >= 1; --k) {
    for (int direction : {1, -1}) {
      for (int m : {0, 3, 6, 9, 6, 3, 0}) offsets.push_back(direction * k * m);
    }
  }
  return offsets;
}

TEST(Quake, ShakesWithWrapAroundAndEndsUnmoved) {
  struct Case {
    const char* statement;
    bool horizontal;
    int n;
  };
  const Case cases[] = {
      {"QUAKEX 0", true, 0},    {"QUAKEY 2", false, 2},  {"QUAKEX -1", true, -1},
      {"QUAKEY -5", false, -5}, {"QUAKEX 60", true, 60},
  };
  const Surface scene = Gradient(640, 480);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    auto run = Game(c.statement, scene);
    Engine& w = run->Engine();
    const std::vector<int> offsets = ShakeOffsets(c.n);
    // A shake runs one round more than the number given. A negative number gives no rounds, yet
    // the closing 10 ms still pass.
    const int rounds = std::max(c.n + 1, 0);
    // Whole client pictures are kept only for the short shakes. QUAKEX 60 shows 61 * 14 + 1 = 855
    // frames, so for it only their number, the total time and the end state are checked.
    ShownFrames log(*run, {}, c.n < 5);
    run->Advance(100);
    EXPECT_EQ(run->Host().Now(), 100u + 8 * rounds + 10);
    ASSERT_EQ(log.frames.size(), 1 + offsets.size());
    if (c.n < 5) {
      for (size_t i = 0; i < offsets.size(); ++i) {
        const ClientFrame& f = *log.frames[i + 1].client;
        // Four phases of 2 ms each round: 3, 4, 3 and 4 draws.
        const size_t phase = i / 14 * 4 + (i % 14 < 3 ? 0 : i % 14 < 7 ? 1 : i % 14 < 10 ? 2 : 3);
        EXPECT_EQ(log.frames[i + 1].time, 100u + 2 * phase) << i;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 470}, std::pair{639, 479}}) {
          // The remainder of a negative number is negative or zero in C++, hence the added 640: x
          // = 0 at offset 9 gives -9, then 631, the pixel coming round from the right edge.
          const int sx = c.horizontal ? ((x - offsets[i]) % 640 + 640) % 640 : x;
          const int sy = c.horizontal ? y : ((y - offsets[i]) % 480 + 480) % 480;
          EXPECT_EQ(ClientPixel(f, x, y), PixelOf(scene, sx, sy))
              << "draw " << i << " offset " << offsets[i];
        }
      }
    }
    EXPECT_TRUE(SamePixels(scene, run->Host().Client()));
    EXPECT_EQ(w.surfaces.screenSurface.pixels, scene.pixels);
    EXPECT_EQ(w.text.windowDimmed, 0);
    EXPECT_EQ(run->State(), ExecState::CommandClickWait);
  }
}

TEST(Quake, ShakesTakeClicksAway) {
  GameRun run({{"0.txt", "*START\nCLICK\n"}});
  Engine& w = run.Engine();
  for (auto shake : {ShakeVertical, ShakeHorizontal}) {
    w.script.inputReady = true;
    const uint64_t start = run.Host().Now();
    // With -1 no rounds run, so the waiting click must be dropped even when nothing is shaken, and
    // only the closing 10 ms pass.
    shake(w, -1);
    EXPECT_FALSE(w.script.inputReady);
    EXPECT_EQ(run.Host().Now() - start, 10u);
  }
}

TEST(Effects, TintTheSceneOnceMore) {
  // The last PRINT left (200, 100, 50) tinted: (116, 58, 29).
  Surface scene = Surface::Create(640, 480);
  // One colour everywhere: moving or enlarging pixels cannot change it, so a different colour at
  // the end can only come from the tint.
  scene.Fill(116, 58, 29);
  for (const char* statement : {"QUAKEX 0", "QUAKEY 0", "ZOOM 1,1", "MOSAICOUT"}) {
    SCOPED_TRACE(statement);
    auto run = Game(statement, scene);
    Engine& w = run->Engine();
    w.pictures.tintFilterOn = 1;
    w.pictures.tintRed = 255;
    w.pictures.tintGreen = 128;
    w.pictures.tintBlue = 64;
    run->Advance(100);
    // The grey is (116 + 58 + 29) / 3 = 67, and scaling it by 128 / 255 and 64 / 255 gives 33 and
    // 16.
    EXPECT_EQ(PixelOf(w.surfaces.screenSurface, 320, 240), (Rgb{67, 33, 16}));
    EXPECT_EQ(ClientPixel(run->Host().Client(), 320, 240), (Rgb{67, 33, 16}));
  }
}

TEST(Zoom, KeepsItsPointInPlaceAndZoomsTwentyFold) {
  struct Case {
    // The division rounds down: 9 * 64 / 20 = 28 and 9 * 48 / 20 = 21.
    const char* statement;
    int px, py;  // x × 64 / 20, y × 48 / 20
  };
  const Case cases[] = {
      {"ZOOM 0,0", 0, 0}, {"ZOOM 5,5", 16, 12}, {"ZOOM 9 , 9", 28, 21}, {"ZOOM 9,0", 28, 0}};
  const Surface scene = InvertedGradient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // The window point that must not move. At the deepest step the source starts at column 19 *
    // px, and window column 20 * px shows source column 19 * px + px, which is the same point.
    const int fx = 20 * c.px, fy = 20 * c.py;
    auto run = Game(c.statement, scene);
    // The first probe follows the fixed point through the whole zoom. The others serve the deepest
    // frames, where (0, 0) and (19, 19) share a source pixel and (20, 0) starts the next one.
    ShownFrames log(*run, {{fx, fy}, {0, 0}, {19, 19}, {20, 0}, {639, 479}});
    run->Advance(100);
    // 13 frames going in, a pause of 100 ms, then 14 going out; the deepest picture is shown on
    // both sides of the pause.
    EXPECT_EQ(run->Host().Now(), 100u + 13 * 101 + 100 + 14 * 101);
    ASSERT_EQ(log.frames.size(), 1u + 27u);
    for (size_t i = 1; i < log.frames.size(); ++i) {
      const auto& f = log.frames[i];
      EXPECT_EQ(f.probes[0], PixelOf(scene, fx, fy)) << "frame " << i;
      const uint64_t step = i - 1;
      EXPECT_EQ(f.time, 100u + 101 * step + (step >= 13 ? 100 : 0)) << "frame " << i;
    }
    // Deepest in (c = 19): a 32 x 24 source, each pixel 20 x 20 on the window.
    for (size_t i : {13u, 14u}) {
      const auto& deepest = log.frames[i].probes;
      EXPECT_EQ(deepest[1], PixelOf(scene, 19 * c.px, 19 * c.py));
      EXPECT_EQ(deepest[2], deepest[1]);
      EXPECT_EQ(deepest[3], PixelOf(scene, 19 * c.px + 1, 19 * c.py));
      // 639 / 20 = 31 and 479 / 20 = 23, the last pixel of the 32 x 24 source.
      EXPECT_EQ(deepest[4], PixelOf(scene, 19 * c.px + 31, 19 * c.py + 23));
    }
    EXPECT_TRUE(SamePixels(scene, run->Host().Client()));
    EXPECT_EQ(run->Engine().surfaces.screenSurface.pixels, scene.pixels);
    EXPECT_EQ(run->State(), ExecState::CommandClickWait);
  }
}

TEST(Zoom, PointOutsideTheGridStopsTheScript) {
  // 10 is the first value past the grid on either axis, and the lowest 32-bit number checks that
  // nothing wraps back into range.
  for (const char* statement : {"ZOOM 10,0", "ZOOM 0,10", "ZOOM -1,5", "ZOOM 3,-2147483648"}) {
    SCOPED_TRACE(statement);
    GameRun run({{"0.txt", std::string("*START\n") + statement + "\nCLICK\n"}});
    run.Advance(100);
    EXPECT_EQ(run.Output(), "[box] twd3 | 命令：ZOOM x yへのパラメータは0～9\n");
    EXPECT_TRUE(run.Closed());
  }
}

}  // namespace
}  // namespace twd3
