#include "platform/common/screenshot_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace twd3 {
namespace {

namespace fs = std::filesystem;

class ScreenshotTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "twd3-shot-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  ClientFrame frame_;
};

// While it lives, no file may grow past `bytes`: writes beyond fail with EFBIG, as on a full disk,
// but for root too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenSaysWhy) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", dir_ / "full.bmp");
  struct Case {
    fs::path path;
    std::errc error;
  };
  const Case cases[] = {
      {"/dev/full", std::errc::no_space_on_device},  // PNG
      {dir_ / "full.bmp", std::errc::no_space_on_device},
      {dir_ / "missing" / "shot.png", std::errc::no_such_file_or_directory},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteScreenshot(frame_, c.path), c.error) << c.path;
  }
  // A device is no partly written picture: it stays, and so does a link to it.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "full.bmp"));
}

TEST_F(ScreenshotTest, APartlyWrittenFileIsRemoved) {
  // The BMP fails in a write, the small PNG of a black frame only once its buffer goes out.
  for (const char* name : {"shot.bmp", "shot.png"}) {
    std::error_code error;
    {
      FileSizeLimit limit(100);
      error = WriteScreenshot(frame_, dir_ / name);
    }
    EXPECT_EQ(error, std::errc::file_too_large) << name;
    EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  }
}

}  // namespace
}  // namespace twd3
