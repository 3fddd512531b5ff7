// The script engine's speed: label search, loading and the statement loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/engine_app.h"
#include "app/engine_window.h"
#include "engine/interpreter.h"
#include "platform/headless/headless_host.h"
#include "script/scenario_loader.h"

namespace fs = std::filesystem;
using namespace twd3;

namespace {

// A temporary game folder holding one scenario file.
struct Folder {
  explicit Folder(const std::string& scenario) {
    std::string pattern = (fs::temp_directory_path() / "twd3-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    std::FILE* f = std::fopen((dir / "0.txt").c_str(), "wb");
    std::fwrite(scenario.data(), 1, scenario.size(), f);
    std::fclose(f);
  }
  ~Folder() { fs::remove_all(dir); }
  fs::path dir;
};

// About 10 MB of text lines with a label every 100 lines; the target label is the last one.
std::string BigScenario() {
  std::string s = "*START\n";
  int label = 0;
  while (s.size() < 10u * 1024 * 1024) {
    s += "*L" + std::to_string(label++) + "\n";
    for (int i = 0; i < 100; ++i) s += "\x82\xa0\x82\xa2\x82\xa4 some text here, lower case\n";
  }
  s += "*TARGET\nEND\n";
  return s;
}

void BM_LoadScenario10MB(benchmark::State& state) {
  Folder folder(BigScenario());
  GameFolder games(folder.dir);
  ScenarioBuffer buffer;
  for (auto _ : state) {
    LoadScenario(games, buffer);
    benchmark::DoNotOptimize(buffer.bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.bytes.size()));
}
BENCHMARK(BM_LoadScenario10MB)->Unit(benchmark::kMillisecond);

struct NullSink : ScriptErrorSink {
  NullSink() : ScriptErrorSink(failed) {}
  void ScenarioError(const std::string&) override {}
  bool failed = false;
};

void BM_FindLabelIn10MB(benchmark::State& state) {
  Folder folder(BigScenario());
  GameFolder games(folder.dir);
  ScenarioBuffer buffer;
  LoadScenario(games, buffer);
  int32_t pos = 0;
  Variables vars;
  NullSink sink;
  Lexer lexer(buffer, pos, vars, sink);
  for (auto _ : state) {
    benchmark::DoNotOptimize(lexer.FindLabel("*TARGET"));
  }
}
BENCHMARK(BM_FindLabelIn10MB)->Unit(benchmark::kMicrosecond);

// Straight-line INC statements, run in one call of the interpreter.
void BM_SimpleStatements(benchmark::State& state) {
  const int kStatements = 200000;
  std::string s = "*START\nDEFINE $A\n";
  for (int i = 0; i < kStatements; ++i) s += "INC $A\n";
  s += "CLICK\n";
  Folder folder(s);
  std::FILE* sink = std::fopen("/dev/null", "w");
  HeadlessHost::Options options;
  options.gameDir = folder.dir;
  options.out = sink;
  HeadlessHost host(options);
  EngineApp app(host);
  host.Attach(&app);
  app.InitInstance();
  Engine& w = app.Window()->engine;
  const int32_t start = w.script.readPos;
  for (auto _ : state) {
    w.variables.Clear();
    w.script.readPos = start;
    w.script.execState = ExecState::Ready;
    RunScript(w);
  }
  state.SetItemsProcessed(state.iterations() * kStatements);
  std::fclose(sink);
}
BENCHMARK(BM_SimpleStatements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
