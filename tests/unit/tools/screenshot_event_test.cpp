// The runner's screenshot event writes only inside the game folder or the folder of --shots,
// never through a link and never into an existing file in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless/runner.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class ScreenshotEvent : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "twd3-shots-XXXXXX").string();
    base_ = mkdtemp(pattern.data());
    game_ = base_ / "game";
    outside_ = base_ / "outside";
    Put(game_ / "0.txt", "*START\r\nCLICK\r\n");
    Put(game_ / "pics" / "keep", "");
    Put(outside_ / "victim.png", "VICTIM");
    Put(outside_ / "hard.png", "HARD");
    fs::create_directory_symlink(outside_, game_ / "out");
    fs::create_directory_symlink("pics", game_ / "in");
    fs::create_symlink(outside_ / "victim.png", game_ / "shot.png");
    fs::create_hard_link(outside_ / "hard.png", game_ / "hard.png");
  }
  void TearDown() override { fs::remove_all(base_); }

  // Runs the runner on the game with one screenshot event; the exit status, and what it said on
  // standard error in `err`.
  int Shoot(const std::string& file, std::vector<std::string> extra = {}) {
    Put(base_ / "events", "screenshot " + file + "\n");
    std::vector<std::string> args = {"twd3-headless", "--events", (base_ / "events").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(game_.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const fs::path cwd = fs::current_path();
    std::fflush(stderr);
    const int saved = dup(2);
    const int capture = open((base_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(capture, 2);
    close(capture);
    const int status = RunHeadless(static_cast<int>(argv.size()), argv.data());
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    fs::current_path(cwd);
    err = Slurp(base_ / "stderr");
    return status;
  }

  bool IsPicture(const fs::path& file) {
    const std::string bytes = Slurp(file);
    return !fs::is_symlink(file) && bytes.size() > 8 &&
           (bytes.compare(1, 3, "PNG") == 0 || bytes.compare(0, 2, "BM") == 0);
  }

  fs::path base_, game_, outside_;
  std::string err;
};

TEST_F(ScreenshotEvent, NothingOutsideTheGameFolderIsWritten) {
  struct Case {
    std::string file;
    const char* why;
  };
  const Case cases[] = {
      {"../escaped.png", "it lies outside the game folder"},
      {"pics\\..\\..\\escaped.png", "it lies outside the game folder"},
      {(base_ / "escaped.png").string(), "it lies outside the game folder"},
      {"out/escaped.png", "a folder on the way is a link"},
      {"in/escaped.png", "a folder on the way is a link"},
      {(game_ / "out" / "escaped.png").string(), "a folder on the way is a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Shoot(c.file), 2);
    EXPECT_EQ(err, (base_ / "events").string() + ":1: error: cannot write " + c.file + ": " +
                       c.why + "\n");
  }
  EXPECT_FALSE(fs::exists(base_ / "escaped.png"));
  EXPECT_FALSE(fs::exists(outside_ / "escaped.png"));
  EXPECT_FALSE(fs::exists(game_ / "pics" / "escaped.png"));
}

TEST_F(ScreenshotEvent, AFileInTheWayIsReplacedNotWrittenThrough) {
  // A link in the picture's place, and a second name of a file outside (a hard link).
  for (const char* file : {"shot.png", "hard.png", "HARD.BMP"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Shoot(file), 0) << err;
    EXPECT_TRUE(IsPicture(game_ / file));
  }
  EXPECT_EQ(Slurp(outside_ / "victim.png"), "VICTIM");
  EXPECT_EQ(Slurp(outside_ / "hard.png"), "HARD");
  // An absolute name inside the game folder is good too, and no temporary file stays.
  EXPECT_EQ(Shoot((game_ / "pics" / "abs.bmp").string()), 0) << err;
  EXPECT_TRUE(IsPicture(game_ / "pics" / "abs.bmp"));
  for (const auto& entry : fs::directory_iterator(game_)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST_F(ScreenshotEvent, TheShotsOptionNamesTheFolderInstead) {
  const fs::path shots = base_ / "shots" / "run1";
  EXPECT_EQ(Shoot("first.png", {"--shots", shots.string()}), 0) << err;
  EXPECT_TRUE(IsPicture(shots / "first.png"));
  EXPECT_FALSE(fs::exists(game_ / "first.png"));
  EXPECT_EQ(Shoot("../escaped.png", {"--shots", shots.string()}), 2);
  EXPECT_EQ(err, (base_ / "events").string() +
                     ":1: error: cannot write ../escaped.png: it lies outside the folder of "
                     "--shots\n");
  EXPECT_FALSE(fs::exists(base_ / "shots" / "escaped.png"));
}

}  // namespace
}  // namespace twd3
