// Any scenario bytes, played for a second of virtual time with clicks, keys and the right
// button: nothing may crash, hang or leak.
//
// One game runs for the whole campaign. Each input replaces the scenario and restarts the game as
// the menu's restart does, which resets every setting, so an input costs its own statements and
// not a new window; a game that closed (a script error, QUIT) is opened afresh, its pictures in
// the memory the closed one's held (fresh pages would cost more than most inputs' statements).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/engine_app.h"
#include "platform/headless/headless_host.h"

using namespace twd3;

namespace {

class Campaign {
 public:
  Campaign() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twd3-fuzz-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    sink_ = std::fopen("/dev/null", "w");
  }

  void Play(const uint8_t* data, size_t size) {
    // The first byte chooses the file's form, the rest is its text.
    const bool scrambled = size > 0 && (data[0] & 1);
    std::filesystem::remove(dir_ / "global.sav");
    std::filesystem::remove(dir_ / "0.txt");
    std::filesystem::remove(dir_ / "0.scp");
    std::FILE* f = std::fopen((dir_ / (scrambled ? "0.scp" : "0.txt")).c_str(), "wb");
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    if (app_) host_->Advance(100);  // any pending wait ends, a pending close happens
    if (app_ && app_->WindowOpen()) {
      app_->OnCommand(kCmdRestart);
      host_->Pump();
    } else {
      Close();
      if (!Open()) {
        Close();
        return;
      }
    }
    for (int i = 0; i < 4 && app_->WindowOpen(); ++i) {
      host_->Advance(250);
      app_->OnLButtonUp(5, 5);
      if (i % 2 == 0) app_->OnKeyDown(kKeySpace);
      if (i == 1) app_->OnRButtonDown(0, 0);
      app_->OnRButtonUp(0, 0);
      host_->Pump();
    }
    // A game that ended goes now rather than at the next input: what it allocated is freed by the
    // input that allocated it, so libFuzzer sees no more mallocs than frees and re-runs nothing.
    if (!app_->WindowOpen()) Close();
  }

 private:
  bool Open() {
    HeadlessHost::Options options;
    options.gameDir = dir_;
    options.out = sink_;
    options.pictureMemory = std::move(pictureMemory_);
    host_ = std::make_unique<HeadlessHost>(std::move(options));
    app_ = std::make_unique<EngineApp>(*host_);
    host_->Attach(app_.get());
    if (!app_->InitInstance()) return false;
    host_->Pump();
    return true;
  }

  // Ends the game and its host; their pictures' memory stays for the next.
  void Close() {
    if (!host_) return;
    if (app_) app_->ExitInstance();
    app_.reset();
    pictureMemory_ = host_->ReleasePictureMemory();
    host_.reset();
  }

  std::filesystem::path dir_;
  std::FILE* sink_ = nullptr;
  std::unique_ptr<HeadlessHost> host_;
  std::unique_ptr<EngineApp> app_;
  std::vector<std::vector<uint8_t>> pictureMemory_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Campaign* campaign = new Campaign;
  campaign->Play(data, size);
  return 0;
}
