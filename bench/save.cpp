// Saved games: the save point taken at every page turn, reading a record, opening the slot menu.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/save_point.h"
#include "engine/slot_menu.h"
#include "save/save_record.h"
#include "support/game_run.h"

using namespace twd3;

namespace {

// Every allocation of the program, so that a benchmark can say how many its loop made.
std::atomic<uint64_t> allocations{0};

// A game at a click wait with `variables` variables and a picture in each of the ten sprite slots.
std::string Scenario(int variables) {
  std::string s = "*START\n";
  for (int i = 0; i < variables; ++i) {
    s += "DEFINE $VARIABLE" + std::to_string(i) + "\nMOV $VARIABLE" + std::to_string(i) + "," +
         std::to_string(i * 1000) + "\n";
  }
  for (int i = 0; i < 10; ++i) {
    s += "PLACE " + std::to_string(i) + ",0,0,9,9\nPUTSP " + std::to_string(i) + ",\"SPRITE" +
         std::to_string(i) + ".BMP\"\n";
  }
  return s + "CLICK\n";
}

void BM_TakeSavePoint100Variables10Sprites(benchmark::State& state) {
  test::GameRun run({{"0.txt", Scenario(100)}});
  while (run.State() != ExecState::CommandClickWait) run.Advance(100);
  Engine& e = run.Engine();
  TakeSavePoint(e);
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    TakeSavePoint(e);
    benchmark::DoNotOptimize(e.save.saveRecord.data());
  }
  state.counters["allocations"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = static_cast<double>(e.save.saveRecord.size());
}
BENCHMARK(BM_TakeSavePoint100Variables10Sprites)->Unit(benchmark::kMicrosecond);

void BM_ParseRecord1000Variables(benchmark::State& state) {
  SaveRecord r;
  r.fontFace = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";
  r.cursorFiles = {"cursor0.bmp", "cursor1.bmp"};
  for (int i = 0; i < 1000; ++i) {
    r.varNames.push_back("A_RATHER_LONG_VARIABLE_NAME_" + std::to_string(i));
    r.varValues.push_back(i * 7919 - 500000);
  }
  for (int i = 0; i < 99; ++i) r.gosubStack.push_back(i);
  std::string text;
  FormatSaveRecord(r, text);
  text = ToCrLf(text);
  for (auto _ : state) {
    RecordParse parsed = ParseSaveRecord(text, 1 << 20);
    benchmark::DoNotOptimize(parsed.record);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseRecord1000Variables)->Unit(benchmark::kMicrosecond);

// Five slot files checked, the scene darkened and six lines drawn; closing is not counted. The
// argument is how many other files the game folder holds, which a name's lookup may pass over.
void BM_OpenSlotMenu(benchmark::State& state) {
  test::GameRun run({{"0.txt", Scenario(10)}});
  while (run.State() != ExecState::CommandClickWait) run.Advance(100);
  Engine& e = run.Engine();
  for (int i = 0; i < 5; i += 2) run.WriteRaw(std::to_string(i) + ".sav", e.save.saveRecord);
  for (int64_t i = 0; i < state.range(0); ++i) run.WriteRaw("CG" + std::to_string(i) + ".BMP", "");
  for (auto _ : state) {
    e.script.execState = ExecState::ClickWait;
    OpenSlotMenu(e);
    state.PauseTiming();
    CloseSlotMenu(e);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSlotMenu)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

// GCC pairs the replaced operator new with the free below and warns, wrongly.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

BENCHMARK_MAIN();
