// PRINT and its nine transitions, played on the virtual clock and watched frame by frame.
#include "engine/transitions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/command_table.h"
#include "script/random.h"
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
using testing::SetPixel;
using testing::ShownFrames;

// Differs from the 255, 0, 255 that fills the sprite layer, so these pixels count as opaque and
// cover the background when the layers are composed.
constexpr Rgb kSprite{1, 2, 3};

// A game whose first statement is `statement`, then a click wait. The window shows `shown`
// (screen, scene and client) and the layers hold `next` with a small sprite over it; nothing runs
// before the first tick at 100 ms.
std::unique_ptr<GameRun> Game(const std::string& statement, const Surface& shown,
                              const Surface& next) {
  // The statement is pasted into the script text as it stands, so it may span several lines and
  // bring its own labels.
  auto run =
      std::make_unique<GameRun>(std::initializer_list<std::pair<const std::string, std::string>>{
          {"0.txt", "*START\n" + statement + "\nCLICK\n"}});
  SceneSurfaces& s = run->Engine().surfaces;
  s.sceneSurface = shown;
  s.screenSurface = shown;
  // The old picture is presented before the layers receive the new one, so whatever the client
  // area shows of the new picture later comes from the transition.
  run->Engine().PresentScreen();
  s.backgroundSurface = next;
  // This colour is the transparent key: the layer lets the background through wherever the square
  // and the corner pixel are not drawn.
  s.spriteLayer.Fill(255, 0, 255);
  for (int y = 200; y < 210; ++y) {
    for (int x = 300; x < 310; ++x) SetPixel(s.spriteLayer, x, y, kSprite);
  }
  SetPixel(s.spriteLayer, 0, 0, {255, 0, 254});  // one channel off the key: opaque
  return run;
}

// What PRINT should end on for Game(…, next).
Surface Composed(const Surface& next) {
  // Has to paint the same square and corner pixel as Game; changing one without the other breaks
  // the comparisons with the composed picture.
  Surface c = next;
  for (int y = 200; y < 210; ++y) {
    for (int x = 300; x < 310; ++x) SetPixel(c, x, y, kSprite);
  }
  SetPixel(c, 0, 0, {255, 0, 254});
  return c;
}

TEST(Print, EveryTransitionTakesItsTimeAndEndsOnTheComposedPicture) {
  struct Case {
    const char* statement;
    uint64_t ms;
  };
  // Steps × (wait + 1) + the closing 10 ms; the pixel transitions show each step for a frame of
  // the display (16 ms), and the crossfade advances by 16 / d + 1 a frame.
  const Case cases[] = {
      {"PRINT 0", 0},
      {"PRINT 1", 32 * 11 + 10},
      {"PRINT 2", 36 * 16 + 10},
      {"PRINT 3", 25 * 16 + 10},
      {"PRINT 4", 4 * 151 + 10},
      {"PRINT 5", 57 * 16 + 10},
      {"PRINT 6", 32 * 11 + 10},
      {"PRINT 7", 46 * 16 + 10},
      {"PRINT 8,1", 16 * 16 + 10},
      {"PRINT 8,0", 16 * 16 + 10},
      {"PRINT 8 , 3", 44 * 16 + 10},
  };
  const Surface shown = Gradient(640, 480), next = InvertedGradient(), composed = Composed(next);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    auto run = Game(c.statement, shown, next);
    Engine& w = run->Engine();
    w.text.windowDimmed = 1;
    run->Advance(100);
    EXPECT_EQ(run->Host().Now(), 100 + c.ms);
    EXPECT_EQ(w.surfaces.sceneSurface.pixels, composed.pixels);
    EXPECT_EQ(w.surfaces.screenSurface.pixels, composed.pixels);
    EXPECT_TRUE(SamePixels(composed, run->Host().Client()));
    EXPECT_EQ(w.text.windowDimmed, 0);
    // The run ended with the PRINT; the next tick goes on.
    run->Advance(200);
    EXPECT_EQ(run->State(), ExecState::CommandClickWait);
    EXPECT_EQ(run->Output(), "");
  }
}

TEST(Print, ShownTextWindowLeavesTheDisplayBeforeTheTransition) {
  const Surface shown = Gradient(640, 480);
  auto run = Game("PRINT 1", shown, InvertedGradient());
  Engine& w = run->Engine();
  // The screen carries the dimmed text window; the scene does not.
  for (uint8_t& b : w.surfaces.screenSurface.pixels) b = static_cast<uint8_t>(b >> 1);
  w.PresentScreen();
  w.text.windowDimmed = 1;
  // Logging starts after the dimmed screen has been presented, so frame 0 is the first one PRINT
  // itself shows; the 32 passes of the line reveal follow it.
  ShownFrames log(*run, {{1, 100}});
  run->Advance(100);
  ASSERT_EQ(log.frames.size(), 1u + 32u);
  EXPECT_EQ(log.frames[0].probes[0], PixelOf(shown, 1, 100));
  // Pass 0 shows columns 0, 32, …: column 1 still shows the undimmed old picture.
  EXPECT_EQ(log.frames[1].probes[0], PixelOf(shown, 1, 100));
}

TEST(Print, OutOfRangeStopsTheScriptAfterComposingTheScene) {
  for (const char* number : {"9", "-1"}) {
    SCOPED_TRACE(number);
    const Surface shown = Gradient(640, 480), next = InvertedGradient();
    // Called straight at its parameter, so that the layers can be seen before the window closes.
    auto run = Game(std::string("CLICK\n*P\n") + number, shown, next);
    Engine& w = run->Engine();
    w.text.windowDimmed = 1;
    // The number stands on the line after the label, so finding the label leaves the lexer where
    // CmdPrint reads its parameter.
    ASSERT_TRUE(w.lexer.FindLabel("*P"));
    EXPECT_EQ(CmdPrint(w), Flow::End);
    EXPECT_EQ(run->Output(), "[box] twd3 | PRINTへのパラメータが範囲外です\n");
    EXPECT_EQ(w.text.windowDimmed, 0);
    // The range check comes after the layers have gone into the scene and before the screen is
    // touched: sprite and background are in sceneSurface while screenSurface keeps the old
    // picture.
    EXPECT_EQ(PixelOf(w.surfaces.sceneSurface, 305, 205), kSprite);
    EXPECT_EQ(PixelOf(w.surfaces.sceneSurface, 10, 10), PixelOf(next, 10, 10));
    EXPECT_EQ(w.surfaces.screenSurface.pixels, shown.pixels);
    run->Advance(100);
    EXPECT_TRUE(run->Closed());
  }
}

TEST(Print, TintFilterColoursAllButTheDissolveAndTheCrossfade) {
  const Surface shown = Gradient(640, 480);
  Surface next = Surface::Create(640, 480);
  next.Fill(200, 100, 50);
  // Equals the truncated mean of the new picture's channels, (200 + 100 + 50) / 3 = 116, with the
  // tint at full strength in red, green and blue.
  const Rgb grey{116, 116, 116};
  for (int n = 0; n <= 8; ++n) {
    SCOPED_TRACE(n);
    auto run = Game("PRINT " + std::to_string(n) + (n == 8 ? ",1" : ""), shown, next);
    Engine& w = run->Engine();
    w.pictures.tintFilterOn = 1;
    w.pictures.tintRed = w.pictures.tintGreen = w.pictures.tintBlue = 255;
    ShownFrames log(*run, {{320, 100}});
    run->Advance(100);
    const Rgb want = n == 3 || n == 8 ? Rgb{200, 100, 50} : grey;
    EXPECT_EQ(PixelOf(w.surfaces.screenSurface, 320, 100), want);
    EXPECT_EQ(ClientPixel(run->Host().Client(), 320, 100), want);
    // The spiral finds the tinted scene already on screenSurface: its first frame shows it all.
    if (n == 2) {
      // In the spiral's own order this pixel, two right and one up in the cell at (318, 96), would
      // not turn before step 21, so grey in frame 0 proves that the tinted scene was there from
      // the start.
      EXPECT_EQ(log.frames.at(0).probes[0], grey);
    }
  }
}

TEST(Print, LineRevealsShowEvery32ndLinePerPass) {
  struct Case {
    const char* statement;
    bool columns;
  };
  // Game draws the same sprite over this picture again, which changes nothing, so it serves both
  // as the background and as the expected result.
  const Surface shown = Gradient(640, 480), next = Composed(InvertedGradient());
  for (const Case& c : {Case{"PRINT 1", true}, Case{"PRINT 6", false}}) {
    SCOPED_TRACE(c.statement);
    const int lines[] = {0, 17, 31, 32, 63, 64, c.columns ? 639 : 479};
    std::vector<std::pair<int, int>> probes;
    for (int line : lines)
      probes.push_back(c.columns ? std::pair{line, 240} : std::pair{320, line});
    auto run = Game(c.statement, shown, next);
    ShownFrames log(*run, probes);
    run->Advance(100);
    ASSERT_EQ(log.frames.size(), 32u);
    for (int pass = 0; pass < 32; ++pass) {
      const auto& f = log.frames[pass];
      EXPECT_EQ(f.time, 100u + 11u * pass);
      for (size_t i = 0; i < probes.size(); ++i) {
        const auto [x, y] = probes[i];
        const bool revealed = lines[i] % 32 <= pass;
        EXPECT_EQ(f.probes[i], PixelOf(revealed ? next : shown, x, y))
            << "pass " << pass << " line " << lines[i];
      }
    }
    // The area presented in a pass need not cover the whole window: the last one starts at that
    // pass's first line, 31, and reaches to the far edge.
    const Rect last = log.frames[31].area;
    EXPECT_EQ(c.columns ? last.left : last.top, 31);
    EXPECT_EQ(c.columns ? last.right : last.bottom, c.columns ? 640 : 480);
  }
}

TEST(Print, WavesRunThroughTheStripes) {
  struct Case {
    const char* statement;
    bool columns;
    size_t steps;
  };
  const Surface shown = Gradient(640, 480), next = Composed(InvertedGradient());
  for (const Case& c : {Case{"PRINT 5", true, 57}, Case{"PRINT 7", false, 46}}) {
    SCOPED_TRACE(c.statement);
    auto at = [&](int line) { return c.columns ? std::pair{line, 100} : std::pair{100, line}; };
    auto run = Game(c.statement, shown, next);
    ShownFrames log(*run, {at(0), at(15), at(16), at(30), at(31)});
    run->Advance(100);
    ASSERT_EQ(log.frames.size(), c.steps);
    auto state = [&](size_t frame, size_t probe) {
      const auto [x, y] = at(std::array{0, 15, 16, 30, 31}[probe]);
      return log.frames[frame].probes[probe] == PixelOf(next, x, y);
    };
    // Step 0: line 0; step 1: lines 1 and 16; step 15: 15, 30, …; step 16 (s = 16): 16, 32, …
    EXPECT_TRUE(state(0, 0));
    EXPECT_FALSE(state(0, 2));
    EXPECT_TRUE(state(1, 2));
    EXPECT_FALSE(state(14, 3));
    EXPECT_TRUE(state(15, 1));
    EXPECT_TRUE(state(15, 3));
    EXPECT_FALSE(state(16, 4));
    // s jumps to 31 at step 17.
    EXPECT_TRUE(state(17, 4));
    // The jump costs no extra time; the step still takes its 15 ms wait plus one.
    EXPECT_EQ(log.frames[17].time - log.frames[16].time, 16u);
  }
}

TEST(Print, SpiralFillsEachCellFromItsBottomLeftCorner) {
  // x to the right of the cell's left column, y up from its bottom row.
  const int kX[36] = {0, 1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 4, 3, 2, 1, 0, 0, 0,
                      0, 0, 1, 2, 3, 4, 4, 4, 4, 3, 2, 1, 1, 1, 2, 3, 3, 2};
  const int kY[36] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 4, 3,
                      2, 1, 1, 1, 1, 1, 2, 3, 4, 4, 4, 4, 3, 2, 2, 2, 3, 3};
  const Surface shown = Gradient(640, 480), next = Composed(InvertedGradient());
  auto run = Game("PRINT 2", shown, next);
  ShownFrames log(*run, {}, true);
  run->Advance(100);
  ASSERT_EQ(log.frames.size(), 36u);
  // The top-left cell, a middle one and one of the last column, which reaches past the edge.
  const std::pair<int, int> cells[] = {{0, 0}, {318, 240}, {636, 474}};
  for (int step = 0; step < 36; ++step) {
    EXPECT_EQ(log.frames[step].time, 100u + 16u * step);
    for (auto [left, top] : cells) {
      for (int j = 0; j < 36; ++j) {
        const int x = left + kX[j], y = top + 5 - kY[j];
        if (x >= 640) continue;
        EXPECT_EQ(ClientPixel(*log.frames[step].client, x, y),
                  PixelOf(j <= step ? next : shown, x, y))
            << "step " << step << " cell " << left << "," << top << " pixel " << j;
      }
    }
  }
}

TEST(Print, DissolveShufflesWithTheScenarioRandomNumbers) {
  const Surface shown = Gradient(640, 480), next = Composed(InvertedGradient());
  auto run = Game("PRINT 3", shown, next);
  run->Engine().random.Seed(12345);
  ScriptRandom random;
  random.Seed(12345);
  std::array<std::pair<int, int>, 25> order;
  for (int k = 0; k < 25; ++k) order[k] = {k / 5, k % 5};
  for (int n = 0; n < 25; ++n) {
    const int a = random.Next() % 25, b = random.Next() % 25;
    std::swap(order[a], order[b]);
  }
  ShownFrames log(*run, {}, true);
  run->Advance(100);
  ASSERT_EQ(log.frames.size(), 25u);
  // Cell corners (left, up) count up from the bottom row; the order starts at
  // (left + 2 × up) mod 25 in each.
  const std::pair<int, int> cells[] = {{0, 0}, {5, 0}, {0, 5}, {635, 475}, {320, 240}};
  for (int step = 0; step < 25; ++step) {
    EXPECT_EQ(log.frames[step].time, 100u + 16u * step);
    for (auto [left, up] : cells) {
      for (int j = 0; j < 25; ++j) {
        // Pixel j of the order reaches this cell at the step where (step + shift) mod 25 = j.
        const int reached = ((j - left - 2 * up) % 25 + 25) % 25;
        const int x = left + order[j].first, y = 479 - up - order[j].second;
        EXPECT_EQ(ClientPixel(*log.frames[step].client, x, y),
                  PixelOf(reached <= step ? next : shown, x, y))
            << "step " << step << " cell " << left << "," << up;
      }
    }
  }
}

TEST(Print, CrossfadeAdvancesByFrameTimeOverTheDivisor) {
  struct Case {
    const char* statement;
    uint64_t msPerFrame;  // how long presenting a frame takes, besides the display's 16 ms
    size_t frames;
  };
  const Case cases[] = {
      {"PRINT 8,1", 0, 16},  {"PRINT 8,1", 10, 11},   {"PRINT 8,0", 10, 11},
      {"PRINT 8,5", 10, 44}, {"PRINT 8,-1", 10, 256}, {"PRINT 8,300", 400, 129},
  };
  const Surface shown = Gradient(640, 480), next = Composed(InvertedGradient());
  const std::pair<int, int> probes[] = {{0, 479}, {77, 300}, {639, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.statement) + " " + std::to_string(c.msPerFrame) + " ms");
    auto run = Game(c.statement, shown, next);
    ShownFrames log(*run, {std::begin(probes), std::end(probes)});
    log.afterEach = [&] { run->Host().Sleep(static_cast<uint32_t>(c.msPerFrame)); };
    run->Advance(100);
    ASSERT_EQ(log.frames.size(), c.frames);
    const int32_t divisor = std::stoi(std::string(c.statement).substr(8));
    const uint64_t d = divisor == 0 ? 1 : static_cast<uint32_t>(divisor);
    uint64_t a = 0;
    for (const auto& f : log.frames) {
      for (size_t i = 0; i < std::size(probes); ++i) {
        const Rgb n = PixelOf(next, probes[i].first, probes[i].second);
        const Rgb p = PixelOf(shown, probes[i].first, probes[i].second);
        auto mix = [&](int nv, int pv) {
          return static_cast<int>(nv * a / 255 + pv * (255 - a) / 255);
        };
        EXPECT_EQ(f.probes[i], (Rgb{mix(n.red, p.red), mix(n.green, p.green), mix(n.blue, p.blue)}))
            << "a = " << a;
      }
      a = std::min<uint64_t>(255, a + (c.msPerFrame + HeadlessHost::kFrameMs) / d + 1);
    }
    EXPECT_EQ(log.frames.front().probes[1], PixelOf(shown, 77, 300));
    EXPECT_EQ(log.frames.back().probes[1], PixelOf(next, 77, 300));
  }
}

TEST(Print, MosaicInSamplesBlockCentresThenShowsThePicture) {
  const Surface shown = Gradient(640, 480), next = Composed(InvertedGradient());
  auto run = Game("PRINT 4", shown, next);
  ShownFrames log(*run, {}, true);
  run->Advance(100);
  ASSERT_EQ(log.frames.size(), 5u);
  const int sizes[] = {160, 80, 40, 20};
  for (int k = 0; k < 4; ++k) {
    const int s = sizes[k];
    const ClientFrame& f = *log.frames[k].client;
    EXPECT_EQ(log.frames[k].time, 100u + 151u * k);
    for (auto [bx, by] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{640 / s - 1, 480 / s - 1}}) {
      // With s = 80, block (1, 2) takes its colour from (120, 200), and its opposite corners (80,
      // 160) and (159, 239) must show that colour.
      const Rgb centre = PixelOf(next, bx * s + s / 2, by * s + s / 2);
      EXPECT_EQ(ClientPixel(f, bx * s, by * s), centre) << s;
      EXPECT_EQ(ClientPixel(f, bx * s + s - 1, by * s + s - 1), centre) << s;
    }
  }
  // The finished picture appears once the last mosaic has had its 151 ms; the closing 10 ms come
  // after this frame and so are not in its time.
  EXPECT_EQ(log.frames[4].time, 100u + 4 * 151u);
  EXPECT_TRUE(SamePixels(next, *log.frames[4].client));
}

TEST(Print, MosaicInTakesClicksAway) {
  GameRun run({{"0.txt", "*START\nCLICK\n"}});
  Engine& w = run.Engine();
  // Stands for a click already waiting when the mosaic begins.
  w.script.inputReady = true;
  const uint64_t start = run.Host().Now();
  // The second argument is the wait per block size: four sizes of 150 + 1 ms and the closing 10 ms
  // make 614.
  MosaicIn(w, 150);
  EXPECT_FALSE(w.script.inputReady);
  EXPECT_EQ(run.Host().Now() - start, 4 * 151u + 10u);
}

}  // namespace
}  // namespace twd3
