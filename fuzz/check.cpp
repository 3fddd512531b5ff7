// Any scenario bytes, checked as twd3-check checks a game and written out as text and JSON:
// nothing may crash, hang or read outside the scenario.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "check/checker.h"
#include "check/diagnostics_json.h"

using namespace twd3;

namespace {

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twd3-fuzz-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  ~Folder() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  // The first byte chooses the file's form, the rest is its text.
  const bool scrambled = size > 0 && (data[0] & 1);
  std::filesystem::remove(folder.dir / "0.txt");
  std::filesystem::remove(folder.dir / "0.scp");
  std::FILE* f = std::fopen((folder.dir / (scrambled ? "0.scp" : "0.txt")).c_str(), "wb");
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  GameFolder game(folder.dir);
  const CheckResult result = CheckGame(game);
  for (const Diagnostic& d : result.diagnostics) FormatDiagnostic(d);
  DiagnosticsJson(result.diagnostics);
  return 0;
}
