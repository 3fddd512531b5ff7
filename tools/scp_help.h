#pragma once

namespace twd3 {

// twd3-scp's command line: the two files, or --help or --version alone.
inline constexpr const char* kScpUsage = "usage: twd3-scp IN OUT\n";

inline constexpr const char* kScpHelp =
    "usage: twd3-scp IN OUT\n"
    "\n"
    "Writes the scenario file IN with every byte scrambled to OUT: 0.txt becomes the\n"
    "0.scp the game reads in its place. The same operation undoes itself, so a .scp\n"
    "file given as IN is written back as text.\n"
    "\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 written; 1 IN cannot be read or OUT cannot be written; 2 bad usage.\n";

}  // namespace twd3
