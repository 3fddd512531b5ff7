// twd3-check's speed over a long scenario: the whole game is read and checked.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "check/checker.h"
#include "formats/sjis.h"

namespace fs = std::filesystem;
using namespace twd3;

namespace {

// Writes a generated scenario and the two pictures it names into a temporary directory, then times
// CheckGame over that directory. The text is built once, before the timed loop. Folder deletes the
// directory when it goes out of scope; it is declared before the GameFolder, so it is destroyed
// after it.
struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "twd3-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  fs::path dir;
};

// About 10 MB in scenes as an author writes them: a label, pictures, text pages with markup,
// variables, a choice between the next scenes.
std::string BigScenario() {
  std::string s = Utf8ToSjis("*START\nDEFINE $LOVE\nPAGE 24,326,18,4\n");
  int scene = 0;
  // The size is tested once per scene, so the text ends on a whole scene, a little over 10 MB.
  while (s.size() < 10u * 1024 * 1024) {
    const std::string n = std::to_string(scene);
    s += "*S" + n + "\nBG \"sky.bmp\"\nPUTSP 0,\"girl.bmp\"\nPRINT 1\n";
    for (int page = 0; page < 8; ++page) {
      s += Utf8ToSjis("「今日はいい天気ですね」@\n[13]彼女[19]はそう言って笑った。/\n") +
           Utf8ToSjis("私も$LOVE 回目の笑顔を返す。\\\n");
    }
    s += "ADD $LOVE 1\nIF $LOVE > 5 THEN *S" + std::to_string(scene + 1) + "\n";
    // Both answers lead to the next scene: scene 0 offers *S1 twice.
    s += "SELECT 2,\"" + Utf8ToSjis("はい") + "\",*S" + std::to_string(scene + 1) + ",\"" +
         Utf8ToSjis("いいえ") + "\",*S" + std::to_string(scene + 1) + "\n";
    ++scene;
  }
  // The last scene also points one further, so that label is written here; without it those jumps
  // would have no target.
  s += "*S" + std::to_string(scene) + "\nEND\n";
  return s;
}

void BM_CheckScenario10MB(benchmark::State& state) {
  Folder folder;
  const std::string scenario = BigScenario();
  folder.Write("0.txt", scenario);
  folder.Write("sky.bmp", "");
  folder.Write("girl.bmp", "");
  GameFolder game(folder.dir);
  int errors = 0, warnings = 0;
  for (auto _ : state) {
    const CheckResult result = CheckGame(game);
    // Overwritten on each pass, so the counters show one check, not a sum over the iterations.
    errors = result.errors;
    warnings = result.warnings;
    benchmark::DoNotOptimize(result.diagnostics.data());
  }
  state.counters["errors"] = errors;
  state.counters["warnings"] = warnings;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(scenario.size()));
}
BENCHMARK(BM_CheckScenario10MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
