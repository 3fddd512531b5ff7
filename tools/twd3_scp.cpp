// twd3-scp IN OUT: writes the scrambled twin of a scenario file, or unscrambles one (the same
// operation undoes itself).
#include <cstdio>
#include <fstream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "formats/file_reading.h"
#include "scp_help.h"
#include "script/scenario_loader.h"
#include "version.h"

// Running out of memory ends the program with a word, never an abort.
int main(int argc, char** argv) try {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(twd3::kScpHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") return twd3::PrintVersion("twd3-scp");
  if (argc != 3) {
    std::fputs(
        "usage: twd3-scp IN OUT\n  writes IN with every byte scrambled (or unscrambled) "
        "to OUT\n",
        stderr);
    return 2;
  }
  // No scenario file the game reads is larger than all of them together may be.
  std::error_code error;
  std::optional<std::vector<uint8_t>> bytes =
      twd3::ReadNamedFile(argv[1], twd3::kMaxScenarioBytes, error);
  if (!bytes) {
    std::fprintf(stderr, "twd3-scp: cannot read %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  for (uint8_t& b : *bytes) b ^= twd3::kScrambleKey;
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out.write(reinterpret_cast<const char*>(bytes->data()),
                 static_cast<std::streamsize>(bytes->size())) ||
      !out.flush()) {
    std::fprintf(stderr, "twd3-scp: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
} catch (const std::bad_alloc&) {
  std::fputs("twd3-scp: out of memory\n", stderr);
  return 1;
}
