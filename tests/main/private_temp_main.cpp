// The main of every test program: the tests run in a temporary folder of their own process, so a
// test that scans or cleans the temporary folder (the start's removal of stale folders does) never
// meets the files of a test running beside it. The programs a test starts inherit it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class PrivateTempFolder {
 public:
  PrivateTempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "twd3-tests-XXXXXX").string();
    // Open to all as /tmp is (sticky): a test that drops root's rights still makes its folders.
    if (mkdtemp(pattern.data()) != nullptr && chmod(pattern.c_str(), 01777) == 0 &&
        setenv("TMPDIR", pattern.c_str(), 1) == 0) {
      path_ = pattern;
    }
  }
  ~PrivateTempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const PrivateTempFolder temp;
  return RUN_ALL_TESTS();
}
