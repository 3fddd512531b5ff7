// twd3-scp IN OUT: writes the scrambled twin of a scenario file, or unscrambles one (the same
// operation undoes itself).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <string_view>

#include "script/scenario_loader.h"
#include "version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(
        "usage: twd3-scp IN OUT\n"
        "\n"
        "Writes the scenario file IN with every byte scrambled to OUT: 0.txt becomes the\n"
        "0.scp the game reads in its place. The same operation undoes itself, so a .scp\n"
        "file given as IN is written back as text.\n"
        "\n"
        "  --help      show this help and exit\n"
        "  --version   show the version and exit\n"
        "\n"
        "Exit status: 0 written; 1 IN cannot be read or OUT cannot be written; 2 bad usage.\n",
        stdout);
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
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "twd3-scp: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "twd3-scp: cannot read %s\n", argv[1]);
    return 1;
  }
  for (char& b : bytes) b = static_cast<char>(static_cast<unsigned char>(b) ^ twd3::kScrambleKey);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
    std::fprintf(stderr, "twd3-scp: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
