// Any session an editor could send the language server: framed messages (any bytes) read and
// handled, with "GAME/" in a message standing for a game folder's URI so that documents open in
// a real game. Nothing may crash, hang or read out of bounds, whatever the JSON holds.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "check/lsp/lsp_server.h"
#include "check/lsp/message_stream.h"

using namespace twd3;

namespace {

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twd3-fuzz-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    std::FILE* f = std::fopen((dir / "1.txt").c_str(), "wb");
    std::fputs("*NEXT\nBG \"sky.bmp\"\nGOTO *START\n", f);
    std::fclose(f);
  }
  ~Folder() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  static const std::string uri = "file://" + folder.dir.string() + "/";
  size_t at = 0;
  MessageReader reader(
      [&](char* into, size_t room) {
        const size_t n = std::min(room, size - at);
        std::memcpy(into, data + at, n);
        at += n;
        return n;
      },
      1 << 20);
  LspServer server;
  server.Handle(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
  for (;;) {
    MessageReader::Event event = reader.Next();
    if (event.kind == MessageReader::Event::Kind::kEnd) break;
    if (event.kind != MessageReader::Event::Kind::kMessage) {
      server.FramingError(event.text);
      continue;
    }
    for (size_t p; (p = event.text.find("GAME/")) != std::string::npos;) {
      event.text.replace(p, 5, uri);
    }
    server.Handle(event.text);
    if (server.Exited()) break;
  }
  return 0;
}
