// The language server's answer to an edit of a 10 MB scenario: the editor's whole text parsed
// from its message, the game loaded and checked again, the diagnostics published. Within 100 ms
// the author sees them while typing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/lsp/lsp_server.h"
#include "formats/sjis.h"
#include "support/test_pictures.h"

namespace fs = std::filesystem;
using namespace twd3;
using nlohmann::json;

namespace {

struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "twd3-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(dir); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  fs::path dir;
};

// About 10 MB of scenes as an author writes them, in UTF-8 as the editor holds them.
std::string BigScenario() {
  std::string s = "*START\nDEFINE $LOVE\nPAGE 24,326,18,4\n";
  int scene = 0;
  while (s.size() < 10u * 1024 * 1024) {
    const std::string next = "*S" + std::to_string(scene + 1);
    s += "*S" + std::to_string(scene) + "\nBG \"sky.bmp\"\nPUTSP 0,\"girl.bmp\"\nPRINT 1\n";
    for (int page = 0; page < 8; ++page) {
      s += "「今日はいい天気ですね」@\n[13]彼女[19]はそう言って笑った。/\n"
           "私も$LOVE 回目の笑顔を返す。\\\n";
    }
    s += "ADD $LOVE 1\nIF $LOVE > 5 THEN " + next + "\n";
    s += "SELECT 2,\"はい\"," + next + ",\"いいえ\"," + next + "\n";
    ++scene;
  }
  s += "*S" + std::to_string(scene) + "\nEND\n";
  return s;
}

void BM_LspDidChange10MB(benchmark::State& state) {
  Folder folder;
  folder.Write("sky.bmp", testing::BmpOf(testing::Solid(640, 480, {10, 20, 30})));
  folder.Write("girl.bmp", testing::BmpOf(testing::Solid(64, 64, {200, 100, 50})));
  folder.Write("cursor0.bmp", testing::BmpOf(testing::Solid(16, 16, {255, 255, 255})));
  folder.Write("cursor1.bmp", testing::BmpOf(testing::Solid(16, 16, {255, 255, 255})));
  const std::string uri = "file://" + (folder.dir / "0.txt").string();
  const std::string text = BigScenario();
  // The game's file on disk is Shift_JIS, as the author's editor opened it.
  const std::string sjis = Utf8ToSjis(text);
  folder.Write("0.txt", std::vector<uint8_t>(sjis.begin(), sjis.end()));
  LspServer server;
  server.Handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  server.Handle(json{{"jsonrpc", "2.0"},
                     {"method", "textDocument/didOpen"},
                     {"params", {{"textDocument", {{"uri", uri}, {"text", text}}}}}}
                    .dump());
  // Each edit alternates a jump with one to a label that does not exist.
  std::vector<std::string> edits;
  for (const char* tail : {"GOTO *S1\n", "GOTO *NOWHERE\n"}) {
    edits.push_back(json{{"jsonrpc", "2.0"},
                         {"method", "textDocument/didChange"},
                         {"params",
                          {{"textDocument", {{"uri", uri}, {"version", 2}}},
                           {"contentChanges", {{{"text", text + tail}}}}}}}
                        .dump());
  }
  size_t n = 0;
  size_t published = 0;
  for (auto _ : state) {
    const std::vector<std::string> out = server.Handle(edits[n++ % 2]);
    published = 0;
    for (const std::string& body : out) published += body.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["published_bytes"] = static_cast<double>(published);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LspDidChange10MB)->Unit(benchmark::kMillisecond);

// Go to a label's definition in the same game, between edits.
void BM_LspDefinition10MB(benchmark::State& state) {
  Folder folder;
  const std::string uri = "file://" + (folder.dir / "0.txt").string();
  LspServer server;
  server.Handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  server.Handle(json{{"jsonrpc", "2.0"},
                     {"method", "textDocument/didOpen"},
                     {"params", {{"textDocument", {{"uri", uri}, {"text", BigScenario()}}}}}}
                    .dump());
  // The IF of the first scene names *S1.
  const std::string request =
      json{{"jsonrpc", "2.0"},
           {"id", 2},
           {"method", "textDocument/definition"},
           {"params",
            {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 32}, {"character", 20}}}}}}
          .dump();
  if (server.Handle(request)[0].find("\"uri\"") == std::string::npos) {
    state.SkipWithError("no definition found");
  }
  for (auto _ : state) benchmark::DoNotOptimize(server.Handle(request));
}
BENCHMARK(BM_LspDefinition10MB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
