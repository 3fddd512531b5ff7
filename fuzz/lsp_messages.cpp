// Any bytes on the language server's standard input, handed over in pieces of any size: every
// frame is read or refused, and the reading ends with the input, never hanging or reading out of
// bounds.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "check/lsp/message_stream.h"

using namespace twd3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how much each read hands over.
  const size_t chunk = data[0] % 64 + 1;
  size_t at = 1;
  MessageReader reader(
      [&](char* into, size_t room) {
        const size_t n = std::min({room, chunk, size - at});
        std::memcpy(into, data + at, n);
        at += n;
        return n;
      },
      4096);
  // Each event consumes input or ends it, so there are never more events than bytes.
  for (size_t events = 0; events <= size + 1; ++events) {
    if (reader.Next().kind == MessageReader::Event::Kind::kEnd) return 0;
  }
  __builtin_trap();
}
