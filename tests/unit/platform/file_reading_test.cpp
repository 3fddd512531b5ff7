// Only regular files are opened, and opening never waits; files read whole are never read past the
// size their format can need; running out of memory while reading one is an error like any other.
#include "formats/file_reading.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/archive.h"
#include "platform/common/settings_file.h"
#include "platform/game_folder.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

class FileReading : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "twd3-reading-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file of `size` bytes that takes no room on the disk.
  fs::path Sparse(const std::string& name, off_t size) {
    const fs::path path = dir_ / name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
    return path;
  }

  fs::path dir_;
};

TEST_F(FileReading, AFileIsReadWholeUpToItsCapAndNotAByteMore) {
  struct Case {
    const char* what;
    off_t size;
    uint64_t cap;
    bool read;
  } cases[] = {
      {"empty", 0, 0, true},
      {"at the cap", 1000, 1000, true},
      {"a byte over", 1001, 1000, false},
      // Refused by its size alone: reading it would take 2 GB and many seconds.
      {"2 GB, sparse", off_t{2} << 30, 1 << 20, false},
  };
  for (const Case& c : cases) {
    std::error_code error;
    const std::optional<std::vector<uint8_t>> bytes =
        ReadWholeFile(Sparse("file", c.size), c.cap, error);
    EXPECT_EQ(bytes.has_value(), c.read) << c.what;
    if (c.read) {
      ASSERT_TRUE(bytes) << c.what;
      EXPECT_EQ(bytes->size(), static_cast<size_t>(c.size)) << c.what;
      EXPECT_FALSE(error) << c.what;
    } else {
      EXPECT_EQ(error, std::errc::file_too_large) << c.what << ": " << error.message();
    }
  }
  std::error_code error;
  EXPECT_FALSE(ReadWholeFile(dir_, 1000, error));
  EXPECT_EQ(error, std::errc::is_a_directory);
  EXPECT_FALSE(ReadWholeFile(dir_ / "none", 1000, error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

// A pipe, or a file that grows while it is read, tells its size only by ending.
TEST_F(FileReading, AStreamIsCutAtTheCap) {
  for (const uint64_t cap : {99, 100}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string text(100, 'x');
    ASSERT_EQ(write(ends[1], text.data(), text.size()), 100);
    close(ends[1]);
    std::error_code error;
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(ends[0], cap, error);
    close(ends[0]);
    if (cap < 100) {
      EXPECT_FALSE(bytes);
      EXPECT_EQ(error, std::errc::file_too_large);
    } else {
      ASSERT_TRUE(bytes);
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text);
    }
  }
}

// A FIFO under a name the program reads (settings.ini, twd3.def, a picture, an archive…) would
// hold it for ever once opened for reading, and a device may do something on open. Every reader
// refuses both without waiting; the child is ended by an alarm if one waits.
[[noreturn]] void ReadSpecialFiles(const fs::path& dir) {
  alarm(10);
  std::string problems;
  auto expect = [&problems](bool ok, const std::string& what) {
    if (!ok) problems += what + "\n";
  };
  const fs::path fifo = dir / "fifo";
  std::error_code error;
  for (const fs::path& path : {fifo, fs::path("/dev/zero")}) {
    expect(!ReadWholeFile(path, 100, error) && error == FileError::kNotRegular,
           "ReadWholeFile " + path.string() + ": " + error.message());
    expect(!OpenRegularFile(path, error) && error == FileError::kNotRegular, "OpenRegularFile");
    expect(!RegularFileSize(path, error) && error == FileError::kNotRegular, "RegularFileSize");
  }
  expect(!OpenRegularFile(dir, error) && error == std::errc::is_a_directory, "a folder");
  GameFolder folder(dir);
  expect(!folder.Read("FIFO", 100, error) && error == FileError::kNotRegular, "GameFolder::Read");
  expect(!folder.Size("fifo", error) && error == FileError::kNotRegular, "GameFolder::Size");
  uint8_t into[4];
  expect(folder.ReadInto("fifo", into, error) == 0 && error == FileError::kNotRegular, "ReadInto");
  expect(!folder.CopyToTemp("fifo", "copy", 100, error) && error == FileError::kNotRegular,
         "CopyToTemp");
  expect(ExtractArchiveEntry(fifo, "a.bmp").status == ArchiveStatus::kUnreadable, "an archive");
  std::string warning;
  LoadSettingsFile(fifo, &warning);
  expect(warning == "cannot read " + fifo.string() + ": not a regular file; using the defaults",
         "settings: " + warning);
  std::fputs(problems.c_str(), stderr);
  _exit(problems.empty() ? 0 : 1);
}

TEST_F(FileReading, NothingButARegularFileIsOpenedAndNothingWaits) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  EXPECT_EXIT(ReadSpecialFiles(dir_), testing::ExitedWithCode(0), "");
}

// Reads `path` whole under an address-space limit of what the process holds now and 32 MB more;
// the exit status says how it went: 0 refused for want of memory, 1 otherwise, 2 no limit set.
[[noreturn]] void ReadUnderAMemoryLimit(const fs::path& path, uint64_t cap) {
  long pages = 0;  // the first field of statm
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  rlimit bound{};
  bound.rlim_cur = bound.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (32 << 20);
  if (pages == 0 || setrlimit(RLIMIT_AS, &bound) != 0) _exit(2);
  std::error_code error;
  const bool read = ReadWholeFile(path, cap, error).has_value();
  _exit(!read && error == std::errc::not_enough_memory ? 0 : 1);
}

// Under an address-space limit (ulimit -v) a file within its cap may still not fit: the reader
// says so instead of the program ending on an uncaught std::bad_alloc.
TEST_F(FileReading, RunningOutOfMemoryIsAnError) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more than any limit allows";
  const fs::path path = Sparse("big", off_t{256} << 20);
  EXPECT_EXIT(ReadUnderAMemoryLimit(path, uint64_t{512} << 20), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace twd3
