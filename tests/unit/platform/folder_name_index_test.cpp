// Names spelt in another case than their files', found from the folder's names read once and read
// again when the folder changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/game_folder.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

class FolderNameIndexTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "twd3-names-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    fs::create_directory(dir_ / "Cg");
    std::ofstream(dir_ / "Cg" / "Ev1.bmp");
    std::ofstream(dir_ / "Title.BMP");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The folders as still for an hour, so that their names are kept between lookups.
  void Still() {
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::path& d : {dir_, dir_ / "Cg"}) fs::last_write_time(d, hourAgo);
  }
  std::string Found(const GameFolder& folder, const std::string& name) {
    const std::optional<fs::path> path = folder.Find(name);
    return path ? path->lexically_relative(dir_).string() : "";
  }

  fs::path dir_;
};

TEST_F(FolderNameIndexTest, NamesInAnotherCaseFollowTheFolderAsItChanges) {
  GameFolder folder(dir_);
  Still();
  EXPECT_EQ(Found(folder, "TITLE.BMP"), "Title.BMP");
  EXPECT_EQ(Found(folder, "CG\\EV1.BMP"), "Cg/Ev1.bmp");
  EXPECT_EQ(Found(folder, "CG\\EV2.BMP"), "");

  // Files made, renamed and removed since: the folders' times moved.
  std::ofstream(dir_ / "Cg" / "ev2.BMP");
  EXPECT_EQ(Found(folder, "CG\\EV2.BMP"), "Cg/ev2.BMP");
  Still();
  fs::rename(dir_ / "Title.BMP", dir_ / "TITLE.bmp");
  EXPECT_EQ(Found(folder, "title.bmp"), "TITLE.bmp");
  Still();
  fs::remove(dir_ / "Cg" / "Ev1.bmp");
  EXPECT_EQ(Found(folder, "CG\\EV1.BMP"), "");

  // A change the folder's time does not show (one within the same tick of the file system's
  // clock): a name kept that has gone is looked for afresh.
  Still();
  EXPECT_EQ(Found(folder, "TITLE.BMP"), "TITLE.bmp");
  const auto kept = fs::last_write_time(dir_);
  fs::rename(dir_ / "TITLE.bmp", dir_ / "title.Bmp");
  fs::last_write_time(dir_, kept);
  EXPECT_EQ(Found(folder, "TITLE.BMP"), "title.Bmp");

  // Writes through the folder itself are seen at once.
  ASSERT_TRUE(folder.Write("Cg\\New.sav", {}));
  EXPECT_EQ(Found(folder, "CG\\NEW.SAV"), "Cg/New.sav");
}

}  // namespace
}  // namespace twd3
