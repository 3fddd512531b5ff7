#include "headless/runner.h"

int main(int argc, char** argv) {
  return twd3::RunHeadless(argc, argv);
}
