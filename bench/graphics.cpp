// The pixel paths of a frame and picture decoding, each against the plain loop it replaces; a
// picture's name looked up in a large game folder.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "formats/bmp_reader.h"
#include "formats/image_decoders.h"
#include "graphics/blend_table.h"
#include "graphics/clipping.h"
#include "graphics/composition.h"
#include "graphics/keyed_copy.h"
#include "platform/game_folder.h"
#include "support/test_pictures.h"

namespace twd3 {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr KeyColour kKey{255, 0, 255};

// Soft gradients with some noise: roughly what a painted background compresses like.
Surface Painting(uint32_t seed) {
  Surface s = Surface::Create(kWidth, kHeight);
  std::mt19937 random(seed);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* p = s.Row(y);
    for (int x = 0; x < kWidth; ++x, p += 3) {
      const int noise = static_cast<int>(random() % 9);
      p[0] = static_cast<uint8_t>((x / 3 + noise) & 255);
      p[1] = static_cast<uint8_t>((y / 2 + noise) & 255);
      p[2] = static_cast<uint8_t>(((x + y) / 5 + noise) & 255);
    }
  }
  return s;
}

void FillKey(Surface& s, int x, int y, int run) {
  for (int i = x; i < std::min(x + run, s.width); ++i) {
    uint8_t* p = s.At(i, y);
    p[0] = 255, p[1] = 0, p[2] = 255;
  }
}

// Sprites over about half of the layer, in runs of varying length, the rest the key colour.
Surface SpriteLayer() {
  Surface s = Painting(7);
  std::mt19937 random(11);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth;) {
      const int run = 1 + static_cast<int>(random() % 40);
      if (random() % 2 == 0) FillKey(s, x, y, run);
      x += run;
    }
  }
  return s;
}

// ---- crossfade ----

void BM_CrossfadeFrame_TableLoop(benchmark::State& state) {
  const BlendTable table = MakeBlendTable();
  const Surface next = Painting(1), previous = Painting(2);
  Surface out = Surface::Create(kWidth, kHeight);
  int a = 0;
  for (auto _ : state) {
    CrossfadeFrameWithTable(table, next, previous, out, a);
    a = (a + 37) & 255;
    benchmark::DoNotOptimize(out.pixels.data());
  }
}
BENCHMARK(BM_CrossfadeFrame_TableLoop)->Unit(benchmark::kMillisecond);

void BM_CrossfadeFrame_Fast(benchmark::State& state) {
  const Surface next = Painting(1), previous = Painting(2);
  Surface out = Surface::Create(kWidth, kHeight);
  int a = 0;
  for (auto _ : state) {
    CrossfadeFrame(next, previous, out, a);
    a = (a + 37) & 255;
    benchmark::DoNotOptimize(out.pixels.data());
  }
}
BENCHMARK(BM_CrossfadeFrame_Fast)->Unit(benchmark::kMillisecond);

// ---- composition ----

void BM_ComposeScene_PixelLoop(benchmark::State& state) {
  const Surface background = Painting(3), sprites = SpriteLayer();
  Surface scene = Surface::Create(kWidth, kHeight);
  for (auto _ : state) {
    std::memcpy(scene.pixels.data(), background.pixels.data(), background.pixels.size());
    for (int y = 0; y < kHeight; ++y)
      KeyedCopyRowScalar(sprites.Row(y), scene.Row(y), kWidth, kKey);
    benchmark::DoNotOptimize(scene.pixels.data());
  }
}
BENCHMARK(BM_ComposeScene_PixelLoop)->Unit(benchmark::kMillisecond);

void BM_ComposeScene_Fast(benchmark::State& state) {
  const Surface background = Painting(3), sprites = SpriteLayer();
  Surface scene = Surface::Create(kWidth, kHeight);
  for (auto _ : state) {
    ComposeScene(background, sprites, scene, kKey);
    benchmark::DoNotOptimize(scene.pixels.data());
  }
}
BENCHMARK(BM_ComposeScene_Fast)->Unit(benchmark::kMillisecond);

// ---- text window over the whole screen ----

Surface TextLayer() {
  Surface text = Surface::Create(kWidth, kHeight);
  text.Fill(1, 1, 1);
  // Glyph-like strokes over a tenth of the layer.
  std::mt19937 random(5);
  for (int i = 0; i < kWidth * kHeight / 10; ++i) {
    uint8_t* p = text.At(static_cast<int>(random() % kWidth), static_cast<int>(random() % kHeight));
    p[0] = p[1] = p[2] = 255;
  }
  return text;
}

void BM_DrawTextWindow_PixelLoop(benchmark::State& state) {
  const Surface scene = Painting(4), text = TextLayer();
  Surface screen = scene;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* p = screen.Row(y);
      for (int i = 0; i < kWidth * 3; ++i) p[i] = static_cast<uint8_t>(p[i] >> 1);
    }
    for (int y = 0; y < kHeight; ++y) {
      KeyedCopyRowScalar(text.Row(y), screen.Row(y), kWidth, kTextLayerKey);
    }
    benchmark::DoNotOptimize(screen.pixels.data());
  }
}
BENCHMARK(BM_DrawTextWindow_PixelLoop)->Unit(benchmark::kMillisecond);

void BM_DrawTextWindow_Fast(benchmark::State& state) {
  const Surface scene = Painting(4), text = TextLayer();
  Surface screen = scene;
  for (auto _ : state) {
    DrawTextWindow(screen, text, InclusiveRect(0, 0, kWidth - 1, kHeight - 1));
    benchmark::DoNotOptimize(screen.pixels.data());
  }
}
BENCHMARK(BM_DrawTextWindow_Fast)->Unit(benchmark::kMillisecond);

// ---- decoding ----

void BM_DecodeJpeg640x480(benchmark::State& state) {
  const std::vector<uint8_t> jpeg = testing::JpegOf(Painting(6), static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::optional<Picture> picture = DecodeJpeg(jpeg);
    if (!picture) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(picture);
  }
  state.SetLabel(std::to_string(jpeg.size()) + " bytes");
}
BENCHMARK(BM_DecodeJpeg640x480)->Arg(75)->Arg(95)->Unit(benchmark::kMillisecond);

void BM_ReadBmp640x480x24(benchmark::State& state) {
  const std::vector<uint8_t> bmp = testing::BmpOf(Painting(8));
  for (auto _ : state) {
    std::optional<Picture> picture = ReadBmp(bmp);
    if (!picture) state.SkipWithError("reading failed");
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_ReadBmp640x480x24)->Unit(benchmark::kMillisecond);

// ---- lookup ----

// A picture that the scenario names in another case than its file's ("CG1.BMP" for Cg1.bmp), in
// a game folder of `state.range(0)` other files: the lookup every load of it makes.
void BM_FindPictureNamedInAnotherCase(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "twd3-bench-lookup-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  for (int64_t i = 0; i < state.range(0); ++i) {
    std::ofstream(dir / ("ev" + std::to_string(i) + ".bmp"));
  }
  std::ofstream(dir / "Cg1.bmp");
  {
    GameFolder folder(dir);
    for (auto _ : state) {
      std::optional<fs::path> found = folder.Find("CG1.BMP");
      if (!found) state.SkipWithError("not found");
      benchmark::DoNotOptimize(found);
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FindPictureNamedInAnotherCase)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace twd3

BENCHMARK_MAIN();
