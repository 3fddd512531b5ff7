#include <cstdio>
#include <new>

#include "headless/runner.h"

// Running out of memory ends the run with a word, never an abort.
int main(int argc, char** argv) try {
  return twd3::RunHeadless(argc, argv);
} catch (const std::bad_alloc&) {
  std::fputs("twd3-headless: out of memory\n", stderr);
  return 1;
}
