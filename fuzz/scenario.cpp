// Any scenario bytes, played for a while with clicks and keys: nothing may crash or hang.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/engine_app.h"
#include "platform/headless/headless_host.h"

using namespace twd3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "twd3-fuzz-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  std::filesystem::remove(dir / "global.sav");
  // The first byte chooses the file's form, the rest is its text.
  const bool scrambled = size > 0 && (data[0] & 1);
  std::filesystem::remove(dir / "0.txt");
  std::filesystem::remove(dir / "0.scp");
  std::FILE* f = std::fopen((dir / (scrambled ? "0.scp" : "0.txt")).c_str(), "wb");
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  static std::FILE* sink = std::fopen("/dev/null", "w");
  HeadlessHost::Options options;
  options.gameDir = dir;
  options.out = sink;
  HeadlessHost host(options);
  EngineApp app(host);
  host.Attach(&app);
  if (app.InitInstance()) {
    host.Pump();
    for (int i = 0; i < 20 && app.WindowOpen(); ++i) {
      host.Advance(300);
      app.OnLButtonUp(5, 5);
      if (i % 3 == 0) app.OnKeyDown(32);
      if (i % 5 == 0) app.OnRButtonDown(0, 0);
      app.OnRButtonUp(0, 0);
      host.Pump();
    }
  }
  app.ExitInstance();
  return 0;
}
