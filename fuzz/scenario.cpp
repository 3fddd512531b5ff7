// Any scenario bytes, played for a second of virtual time with clicks, keys and the right
// button, then restarted from the menu and closed: nothing may crash, hang or leak.
//
// Each input plays a game of its own in a window opened for it, and frees everything it
// allocated before it returns: libFuzzer re-runs an input and scans the heap for leaks whenever
// its mallocs outnumber its frees, which a game kept from one input to the next made happen on
// every other input. The window's pictures start in the memory the last one's held (fresh pages
// would cost more than most inputs' statements).
#include <stdlib.h>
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
    // In memory where there is a tmpfs: the game flushes what it writes (read text, saves) to
    // the disk, which would cost more than most inputs' statements.
    std::string pattern = "/dev/shm/twd3-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      pattern = (std::filesystem::temp_directory_path() / "twd3-fuzz-XXXXXX").string();
      mkdtemp(pattern.data());
    }
    root_ = pattern;
    // The game's temporary folders go there too: every start looks through the temporary folder
    // for those a crashed run left, and the system's may hold thousands of names.
    setenv("TMPDIR", root_.c_str(), 1);
    dir_ = root_ / "game";
    std::filesystem::create_directory(dir_);
    sink_ = std::fopen("/dev/null", "w");
  }

  ~Campaign() {
    Close();
    std::fclose(sink_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  void Play(const uint8_t* data, size_t size) {
    // The first byte chooses the file's form, whether the game warps to its second line (the
    // start played to its first wait, then the variables of the ways there) and whether it is
    // played as Latin text; the rest is its text.
    const bool scrambled = size > 0 && (data[0] & 1);
    warp_ = size > 0 && (data[0] & 2);
    latin_ = size > 0 && (data[0] & 4);
    std::filesystem::remove(dir_ / "global.sav");
    std::filesystem::remove(dir_ / "0.txt");
    std::filesystem::remove(dir_ / "0.scp");
    std::FILE* f = std::fopen((dir_ / (scrambled ? "0.scp" : "0.txt")).c_str(), "wb");
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    if (!Open()) {
      Close();
      return;
    }
    for (int i = 0; i < 4 && app_->WindowOpen(); ++i) {
      host_->Advance(250);
      app_->OnLButtonUp(5, 5);
      if (i % 2 == 0) app_->OnKeyDown(kKeySpace);
      if (i == 1) app_->OnRButtonDown(0, 0);
      app_->OnRButtonUp(0, 0);
      host_->Pump();
    }
    if (app_->WindowOpen()) {
      // The menu's restart (it happens on the next tick), then the player closes the window.
      app_->OnCommand(kCmdRestart);
      host_->Advance(100);
      host_->PostClose();
      host_->Pump();
    }
    // Each input plays a game of its own and frees all it allocated, so libFuzzer sees as many
    // frees as mallocs and re-runs nothing for leaks.
    Close();
  }

 private:
  bool Open() {
    HeadlessHost::Options options;
    options.gameDir = dir_;
    options.out = sink_;
    options.pictureMemory = std::move(pictureMemory_);
    host_ = std::make_unique<HeadlessHost>(std::move(options));
    app_ = std::make_unique<EngineApp>(*host_);
    if (warp_) app_->SetWarp("0.txt:2");
    host_->Settings().latinText = latin_;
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

  std::filesystem::path root_;
  std::filesystem::path dir_;
  std::FILE* sink_ = nullptr;
  bool warp_ = false;
  bool latin_ = false;
  std::unique_ptr<HeadlessHost> host_;
  std::unique_ptr<EngineApp> app_;
  std::vector<std::vector<uint8_t>> pictureMemory_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Campaign campaign;  // its folder goes at exit
  campaign.Play(data, size);
  return 0;
}
