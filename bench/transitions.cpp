// One crossfade frame (921,600 bytes): the table loop the blend is defined by, the loop the
// transition runs, and that loop with the frame copied to the window as every step does.

#include <benchmark/benchmark.h>

#include <random>

#include "graphics/blend_table.h"
#include "graphics/blit.h"
#include "graphics/surface.h"
#include "platform/frame.h"

namespace twd3 {
namespace {

Surface Noise(uint32_t seed) {
  Surface s = Surface::Create(640, 480);
  std::mt19937 random(seed);
  for (uint8_t& b : s.pixels) b = static_cast<uint8_t>(random());
  return s;
}

void BM_CrossfadeFrame_Naive(benchmark::State& state) {
  const BlendTable table = MakeBlendTable();
  const Surface next = Noise(1), previous = Noise(2);
  Surface out = Surface::Create(640, 480);
  int a = 0;
  for (auto _ : state) {
    const size_t n = out.pixels.size();
    for (size_t p = 0; p < n; ++p) {
      out.pixels[p] = static_cast<uint8_t>(table[next.pixels[p] * 256 + a] +
                                           table[previous.pixels[p] * 256 + (255 - a)]);
    }
    a = (a + 37) & 255;
    benchmark::DoNotOptimize(out.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 921600);
}
BENCHMARK(BM_CrossfadeFrame_Naive)->Unit(benchmark::kMicrosecond);

void BM_CrossfadeFrame(benchmark::State& state) {
  const Surface next = Noise(1), previous = Noise(2);
  Surface out = Surface::Create(640, 480);
  int a = 0;
  for (auto _ : state) {
    CrossfadeFrame(next, previous, out, a);
    a = (a + 37) & 255;
    benchmark::DoNotOptimize(out.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 921600);
}
BENCHMARK(BM_CrossfadeFrame)->Unit(benchmark::kMicrosecond);

void BM_CrossfadeFrame_Presented(benchmark::State& state) {
  const Surface next = Noise(1), previous = Noise(2);
  Surface out = Surface::Create(640, 480);
  ClientFrame client;
  int a = 0;
  for (auto _ : state) {
    CrossfadeFrame(next, previous, out, a);
    CopyAll(out, client);
    a = (a + 37) & 255;
    benchmark::DoNotOptimize(client.bgr.data());
  }
}
BENCHMARK(BM_CrossfadeFrame_Presented)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace twd3

BENCHMARK_MAIN();
