// Saved games: the save point taken at every page turn, reading a record, opening the slot menu;
// the memory of read text, on a first read skipped through and at one wait of a large game.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "engine/read_text_memory.h"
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

// Bytes this process has handed to write() so far.
uint64_t BytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return 0;
}

// A first read of a game of `waits` text waits (four clicks and a page a line of five), skipped
// through with Ctrl held, one wait a tick as the window passes them; the choice at the end stops
// it. The time is the whole pass; the bytes are all the program wrote meanwhile.
void BM_SkipThroughAFirstRead(benchmark::State& state) {
  const int64_t waits = state.range(0);
  std::string scenario = "*START\n";
  for (int64_t i = 0; i < waits; ++i) scenario += i % 5 == 4 ? "かきくけこ\\\n" : "あいうえお@\n";
  scenario += "SELECT 2,\"A\",*START,\"B\",*START\n";
  double written = 0;
  bool ended = true;
  for (auto _ : state) {
    state.PauseTiming();
    test::GameRun run({{"0.txt", scenario}});
    run.Host().SetCtrl(true);
    const uint64_t before = BytesWritten();
    state.ResumeTiming();
    while (run.State() != ExecState::ChoiceWait && !run.Closed()) run.Advance(100);
    state.PauseTiming();
    written += static_cast<double>(BytesWritten() - before);
    ended = ended && run.State() == ExecState::ChoiceWait;
    state.ResumeTiming();
  }
  if (!ended) state.SkipWithError("the game did not reach its end");
  state.counters["MB_written"] =
      benchmark::Counter(written / 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SkipThroughAFirstRead)->Arg(2000)->Arg(20000)->Unit(benchmark::kSecond)->Iterations(1);

// A game of `lines` lines of text, each ended by a click wait, all but the last read before (a
// 10 MB scenario has about a million waits), at its first wait.
struct LargeReadGame {
  explicit LargeReadGame(int64_t lines) : run({}, false) {
    std::string scenario = "*START\n";
    for (int64_t i = 0; i < lines; ++i) scenario += "\x82\xa0@\n";
    run.WriteRaw("0.txt", scenario + "END\n");
    if (!run.Start()) return;
    while (run.State() != ExecState::ClickWait && !run.Closed()) run.Advance(100);
    Engine& e = run.Engine();
    std::string memory = "twd3 read text 1\n";
    char key[17];
    std::snprintf(key, sizeof key, "%016llx",
                  static_cast<unsigned long long>(ScenarioKey(e.script.scenario.bytes)));
    memory += std::string(key) + "\n";
    for (int64_t i = 0; i + 1 < lines; ++i) memory += std::to_string(7 + 4 * i + 2) + "\n";
    run.WriteRaw(kReadTextFile, memory);
    ready = TextWaitRead(e);  // the first wait was read
  }
  test::GameRun run;
  bool ready = false;
};

// One click past a wait not read before, in a large game read nearly to its end: what the click
// itself costs. Each pass is at another position.
void BM_PassAWaitNotReadBefore(benchmark::State& state) {
  LargeReadGame game(state.range(0));
  if (!game.ready) state.SkipWithError("the memory was not read");
  Engine& e = game.run.Engine();
  const int64_t at = e.reading.waitPos;
  int64_t next = 8;  // beside the waits, never one of them
  for (auto _ : state) {
    e.reading.waitPos = next;
    next += 4;
    MarkTextWaitRead(e);
  }
  e.reading.waitPos = at;
}
BENCHMARK(BM_PassAWaitNotReadBefore)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100);

// The write that follows a few seconds of reading in such a game: the memory merged with the file
// and written whole.
void BM_WriteTheMemoryOfALargeGame(benchmark::State& state) {
  LargeReadGame game(state.range(0));
  if (!game.ready) state.SkipWithError("the memory was not read");
  Engine& e = game.run.Engine();
  int64_t next = 8;
  for (auto _ : state) {
    e.reading.waitPos = next;
    next += 4;
    MarkTextWaitRead(e);
    WriteReadTextMemory(e, true);
  }
}
BENCHMARK(BM_WriteTheMemoryOfALargeGame)->Arg(1000000)->Unit(benchmark::kMillisecond);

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
