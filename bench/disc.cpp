// Disc images: opening a cue/bin image and finding the game on it, reading a file from it, and
// looking a name up in a large folder. Each reports the bytes it read from the image and the
// most heap it held at once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "formats/disc_game_folder.h"
#include "formats/iso9660_fs.h"
#include "formats/open_disc_image.h"
#include "platform/common/cd_tracks.h"
#include "platform/game_folder.h"
#include "platform/game_source.h"
#include "unit/formats/disc_fixtures.h"

using namespace twd3;
using namespace twd3::disc_test;

namespace {

std::atomic<int64_t> heapNow{0};
std::atomic<int64_t> heapPeak{0};

void Track(void* p, int sign) {
  if (!p) return;
  const int64_t now = heapNow.fetch_add(sign * int64_t(malloc_usable_size(p))) +
                      sign * int64_t(malloc_usable_size(p));
  int64_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
}

// A game of 500 pictures and a 4 MB movie, then 60 minutes of audio in a sparse file.
struct Image {
  TempDir dir;
  fs::path cue;
  Image() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"GAME/0.TXT", Bytes("*START\r\n")}, {"GAME/MOVIE.AVI", std::vector<uint8_t>(4 << 20, 7)}};
    for (int i = 0; i < 500; ++i)
      files.push_back({"GAME/BG" + std::to_string(i) + ".BMP", std::vector<uint8_t>(3000, 1)});
    const std::vector<uint8_t> iso = MakeIso(files, "-J -R");
    if (iso.empty()) std::abort();
    WriteFile(dir / "game.bin", RawMode1(iso));
    WriteFile(dir / "audio.bin", "");
    fs::resize_file(dir / "audio.bin", uint64_t{60 * 60 * 75} * 2352);
    cue = dir / "game.cue";
    WriteFile(cue,
              "FILE game.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
              "FILE audio.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
              "TRACK 03 AUDIO\nINDEX 01 30:00:00\n");
  }
};

const Image& TheImage() {
  static const Image image;
  return image;
}

void BM_OpenImageAndFindTheGame(benchmark::State& state) {
  const Image& image = TheImage();
  uint64_t bytes = 0;
  heapPeak = heapNow.load();
  const int64_t before = heapNow.load();
  for (auto _ : state) {
    std::string error;
    std::unique_ptr<DiscImage> disc = OpenDiscImage(image.cue, error);
    std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error);
    std::optional<std::string> folder = FindDiscGameFolder(*fs, error);
    if (!folder) state.SkipWithError(error.c_str());
    bytes = disc->BytesRead();
  }
  state.counters["image_bytes_read"] = static_cast<double>(bytes);
  state.counters["heap_peak_kb"] = static_cast<double>(heapPeak.load() - before) / 1024;
}
BENCHMARK(BM_OpenImageAndFindTheGame)->Unit(benchmark::kMicrosecond);

void BM_ReadFourMegabyteFile(benchmark::State& state) {
  std::string error;
  std::unique_ptr<DiscImage> disc = OpenDiscImage(TheImage().cue, error);
  std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error);
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    if (!fs->ReadFile("game/movie.avi", bytes, error)) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadFourMegabyteFile)->Unit(benchmark::kMillisecond);

void BM_FindInAFolderOf500(benchmark::State& state) {
  std::string error;
  std::unique_ptr<DiscImage> disc = OpenDiscImage(TheImage().cue, error);
  std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error);
  const uint64_t before = disc->BytesRead();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fs->Find("Game\\bg" + std::to_string(i++ % 500) + ".bmp", error));
  }
  state.counters["image_bytes_read"] = static_cast<double>(disc->BytesRead() - before);
  state.counters["cache_kb"] = static_cast<double>(fs->CacheBytes()) / 1024;
}
BENCHMARK(BM_FindInAFolderOf500)->Unit(benchmark::kMicrosecond);

// What a start costs the game folder: the game given as the cue (opened, mounted, the game found)
// or as a folder of the same files, then its scenario and twd3.def read. The difference is what
// starting from an image adds.
void StartGame(benchmark::State& state, bool fromImage) {
  const Image& image = TheImage();
  static TempDir folder;
  static const bool made = [] {
    fs::create_directories(folder / "GAME");
    WriteFile(folder / "GAME" / "0.TXT", "*START\r\n");
    return true;
  }();
  benchmark::DoNotOptimize(made);
  uint64_t bytes = 0;
  for (auto _ : state) {
    std::string error;
    std::optional<GameSource> source =
        OpenGameSource(fromImage ? image.cue : folder / "GAME", error);
    if (!source) state.SkipWithError(error.c_str());
    GameFolder game(source->root, source->disc);
    benchmark::DoNotOptimize(game.Read("0.txt", 1 << 20));
    benchmark::DoNotOptimize(game.Read("twd3.def", 1 << 20));
    if (source->disc) bytes = source->disc->Image()->BytesRead();
  }
  state.counters["image_bytes_read"] = static_cast<double>(bytes);
}
void BM_StartFromCueBin(benchmark::State& state) {
  StartGame(state, true);
}
void BM_StartFromFolder(benchmark::State& state) {
  StartGame(state, false);
}
BENCHMARK(BM_StartFromCueBin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartFromFolder)->Unit(benchmark::kMicrosecond);

// From "play" to the first sectors of a track in hand: the runs of the track and the first read
// the window's player makes (8 sectors).
void BM_FirstSectorsOfATrack(benchmark::State& state) {
  std::string error;
  std::unique_ptr<DiscImage> disc = OpenDiscImage(TheImage().cue, error);
  std::vector<uint8_t> chunk(8 * kRawSectorBytes);
  for (auto _ : state) {
    const std::vector<CdAudioRun> runs = ImageAudioRuns(*disc, 3, 4);
    if (runs.empty() || !disc->ReadAudio(runs[0].lba, 8, chunk, error)) {
      state.SkipWithError("no track 3");
    }
    benchmark::DoNotOptimize(chunk.data());
  }
}
BENCHMARK(BM_FirstSectorsOfATrack)->Unit(benchmark::kMicrosecond);

}  // namespace

// GCC pairs the replaced operator new with the free below and warns, wrongly.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Track(p, 1);
  return p;
}
void operator delete(void* p) noexcept {
  Track(p, -1);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  Track(p, -1);
  std::free(p);
}

BENCHMARK_MAIN();
