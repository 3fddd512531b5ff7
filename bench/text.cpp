// Glyph drawing: a full page of the message area with shadow and bold strike; the text path as
// the game plays it, on the grid and in Latin text.
//
// bench_text --write-sample=page.png [--grid] renders the sample page to a PNG instead (with
// --grid, the cell corners are marked) so the glyphs can be looked at.

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/text_output.h"
#include "formats/font.h"
#include "formats/sjis.h"
#include "graphics/surface.h"
#include "platform/common/text_outputs.h"
#include "support/game_run.h"
#include "text/glyph_ink.h"
#include "text/wide_number.h"

namespace twd3 {
namespace {

constexpr int kCols = 19;
constexpr int kRows = 13;
constexpr int kOriginX = 12;
constexpr int kOriginY = 16;
constexpr int kCellWidth = 32;
constexpr int kCellHeight = 33;  // glyph height 32 and one pixel between rows

// A page's worth of Shift_JIS text: kanji, kana, punctuation, full-width digits and cells of two
// half-width characters.
std::string SamplePage() {
  std::string text = Utf8ToSjis(
      "　吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめ"
      "した所でニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見"
      "た。しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。");
  text += Utf8ToSjis("「第");
  text += FormatNumberWide(12, 3);
  text += Utf8ToSjis("話」");
  text += "ABCDxyz!";
  text += Utf8ToSjis("ｱｲｳｴｵｶﾞ");
  text += "1999/12/31 ";
  text += Utf8ToSjis("ＡＢＣａｂｃ①②③〒※♪…―〜");
  std::string page;
  while (page.size() < static_cast<size_t>(kCols * kRows - 1) * 2) page += text;
  page.resize(static_cast<size_t>(kCols * kRows - 1) * 2);
  return page;
}

struct PageStyle {
  FontRequest font{"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", 32, 16, 700};
  RgbColour colour{255, 255, 255};
  RgbColour shade{0, 0, 0};
  int shadeDX = 2;
  int shadeDY = 2;
  int boldShift = 1;
};

void DrawPage(FontLibrary& fonts, Surface& surface, const std::string& page,
              const PageStyle& style) {
  for (size_t i = 0; i + 1 < page.size(); i += 2) {
    int cell = static_cast<int>(i / 2);
    int x = kOriginX + (cell % kCols) * kCellWidth;
    int y = kOriginY + (cell / kCols) * kCellHeight;
    const GlyphMask& mask =
        fonts.Cell(style.font, static_cast<uint8_t>(page[i]), static_cast<uint8_t>(page[i + 1]));
    PaintGlyph(surface, mask, x + style.shadeDX, y + style.shadeDY, style.shade);
    PaintGlyph(surface, mask, x + style.shadeDX + style.boldShift, y + style.shadeDY, style.shade);
    PaintGlyph(surface, mask, x, y, style.colour);
    PaintGlyph(surface, mask, x + style.boldShift, y, style.colour);
  }
}

void BM_PageCached(benchmark::State& state) {
  FontLibrary fonts;
  Surface surface = Surface::Create(640, 480);
  std::string page = SamplePage();
  PageStyle style;
  DrawPage(fonts, surface, page, style);
  for (auto _ : state) {
    DrawPage(fonts, surface, page, style);
    benchmark::DoNotOptimize(surface.pixels.data());
  }
}
BENCHMARK(BM_PageCached)->Unit(benchmark::kMicrosecond);

// The first page after a change of font: every cell rasterised, the face opened again.
void BM_PageCold(benchmark::State& state) {
  FontLibrary fonts;
  Surface surface = Surface::Create(640, 480);
  std::string page = SamplePage();
  PageStyle style;
  DrawPage(fonts, surface, page, style);
  for (auto _ : state) {
    fonts.ClearCache();
    DrawPage(fonts, surface, page, style);
    benchmark::DoNotOptimize(surface.pixels.data());
  }
}
BENCHMARK(BM_PageCold)->Unit(benchmark::kMillisecond);

// The worst first page: 246 different kanji, none drawn before.
void BM_PageColdDistinct(benchmark::State& state) {
  FontLibrary fonts;
  Surface surface = Surface::Create(640, 480);
  std::string page;
  for (int code = 0x889F; page.size() < static_cast<size_t>(kCols * kRows - 1) * 2; ++code) {
    if ((code & 0xFF) < 0x40 || (code & 0xFF) == 0x7F || (code & 0xFF) > 0xFC) continue;
    page += static_cast<char>(code >> 8);
    page += static_cast<char>(code & 0xFF);
  }
  PageStyle style;
  for (auto _ : state) {
    fonts.ClearCache();
    DrawPage(fonts, surface, page, style);
    benchmark::DoNotOptimize(surface.pixels.data());
  }
}
BENCHMARK(BM_PageColdDistinct)->Unit(benchmark::kMillisecond);

// The first page of all: a new library looks the face up through fontconfig too.
void BM_PageFirst(benchmark::State& state) {
  Surface surface = Surface::Create(640, 480);
  std::string page = SamplePage();
  PageStyle style;
  for (auto _ : state) {
    FontLibrary fonts;
    DrawPage(fonts, surface, page, style);
    benchmark::DoNotOptimize(surface.pixels.data());
  }
}
BENCHMARK(BM_PageFirst)->Unit(benchmark::kMillisecond);

// Plays to the page's wait, then times a click and the page after it, round after round.
void TurnPages(benchmark::State& state, test::GameRun& run) {
  auto untilPageWait = [&] {
    for (int i = 0; i < 100 && run.State() != ExecState::PageWait; ++i) run.Advance(100);
  };
  untilPageWait();
  if (run.State() != ExecState::PageWait) state.SkipWithError("the page did not play");
  for (auto _ : state) {
    run.Click();
    untilPageWait();
  }
}

// The text path as the game plays it: a page of scenario text drawn glyph by glyph, a click, the
// next page. With the text outputs on (the JSON Lines file and the WebSocket server) it may be no
// more than 5% slower than with them off, when the engine gathers nothing at all.
// range(0): 0 all off, 1 the file, 2 the socket, 3 both.
void BM_TextPath(benchmark::State& state) {
  const int outputs = static_cast<int>(state.range(0));
  std::string scenario = "*START\nDEFINE $N\nMOV $N 12\n*LOOP\n%S0";
  for (int row = 0; row < 12; ++row) scenario += "吾輩は猫である。名前は$N 無い。\n";
  scenario += "ここで始めて人間というものを見た。\\\nGOTO *LOOP\n";
  test::GameRun run({{"0.txt", scenario}}, false);
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("bench_text_out_" + std::to_string(getpid()));
  TextFanout fanout;
  PlayerSettings settings;
  if (outputs & 1) settings.textOutPath = out.string();
  if (outputs & 2) settings.textSocketPort = 20000 + getpid() % 20000;
  const std::string error = OpenTextOutputs(
      settings, fanout, [&](const std::string& w) { state.SkipWithError(w.c_str()); });
  if (!error.empty()) state.SkipWithError(error.c_str());
  run.Host().SetTextSink(fanout.OrNull());
  run.Start();
  TurnPages(state, run);
  std::error_code ec;
  std::filesystem::remove(out, ec);
}
BENCHMARK(BM_TextPath)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The same path in Latin text: a page of English wrapped at spaces, each word measured by the
// face's widths before its first letter, against BM_TextPath/0's page of Japanese.
void BM_LatinTextPath(benchmark::State& state) {
  std::string scenario = "*START\nDEFINE $N\nMOV $N 12\n*LOOP\n%S0";
  for (int row = 0; row < 4; ++row) {
    scenario += "I am a cat. As yet I have no name, and $N of them would not be enough.\n";
  }
  scenario += "There I saw a human being for the first time.\\\nGOTO *LOOP\n";
  test::GameRun run({{"0.txt", scenario}}, false);
  run.Host().Settings().latinText = true;
  run.Start();
  TurnPages(state, run);
}
BENCHMARK(BM_LatinTextPath)->Unit(benchmark::kMicrosecond);

bool WritePng(const Surface& surface, const char* path) {
  std::vector<uint8_t> rgb(static_cast<size_t>(surface.width) * surface.height * 3);
  for (int y = 0; y < surface.height; ++y) {
    const uint8_t* in = surface.Row(y);
    uint8_t* out = rgb.data() + static_cast<size_t>(y) * surface.width * 3;
    for (int x = 0; x < surface.width; ++x) {
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.width);
  image.height = static_cast<png_uint_32>(surface.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
}

int WriteSample(const char* path, bool grid) {
  FontLibrary fonts;
  Surface surface = Surface::Create(640, 480);
  surface.Fill(24, 28, 48);
  if (grid) {
    for (int r = 0; r <= kRows; ++r) {
      for (int c = 0; c <= kCols; ++c) {
        int x = kOriginX + c * kCellWidth, y = kOriginY + r * kCellHeight;
        if (x < 640 && y < 480) std::memcpy(surface.At(x, y), "\xFF\x60\x00", 3);
      }
    }
  }
  PageStyle style;
  style.boldShift = 0;  // as BOLDOFF leaves it; the weight alone makes the strokes heavy
  std::string page = SamplePage();
  // The first rows in the default style, then one row each of other faces and weights.
  DrawPage(fonts, surface, page.substr(0, kCols * 2 * 9), style);
  const struct {
    const char* face;
    int weight;
    RgbColour colour;
  } kVariants[] = {
      {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", 400, {255, 251, 240}},  // MS Mincho, regular
      {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 400, {166, 202, 240}},  // Gothic
      {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 700, {255, 255, 0}},    // bold
      {"\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", 700, {0, 255, 255}},  // P Mincho, bold
  };
  int row = 9;
  for (const auto& variant : kVariants) {
    PageStyle s = style;
    s.font.faceSjis = variant.face;
    s.font.weight = variant.weight;
    s.colour = variant.colour;
    std::string line = page.substr(static_cast<size_t>(row) * kCols * 2, kCols * 2);
    std::string padded(static_cast<size_t>(row) * kCols * 2, ' ');
    DrawPage(fonts, surface, padded + line, s);
    ++row;
  }
  if (!WritePng(surface, path)) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace twd3

int main(int argc, char** argv) {
  const char* sample = nullptr;
  bool grid = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write-sample=", 15) == 0) sample = argv[i] + 15;
    if (std::strcmp(argv[i], "--grid") == 0) grid = true;
  }
  if (sample) return twd3::WriteSample(sample, grid);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
