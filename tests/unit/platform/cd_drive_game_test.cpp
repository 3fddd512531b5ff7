// A game played from the CD in a drive: found on the disc as on an image, named for its data
// folder, its audio tracks the CD, read ahead on a thread of their own. libcdio's cue/bin reader
// stands in for the drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "formats/cd_drive.h"
#include "platform/common/drive_audio_stream.h"
#include "platform/common/media_command_device.h"
#include "platform/disc_game.h"
#include "platform/game_folder.h"
#include "platform/game_source.h"
#include "unit/formats/disc_fixtures.h"
#include "unit/platform/recording_players.h"

namespace twd3 {
namespace {

using namespace disc_test;

const fs::path kMakeDisc = fs::path(TWD3_SOURCE_DIR) / "scripts/make-disc";

class CdDriveGame : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "game" / "SUB");
    WriteFile(dir_ / "game" / "SUB" / "0.txt", "scenario");
    WriteFile(dir_ / "game" / "SUB" / "Pic.bmp", "picture bytes");
    cue_ = MakeDiscWithScript(kMakeDisc, dir_.Path(), dir_ / "game", {200, 60});
    ASSERT_FALSE(cue_.empty());
    drive_ = {cue_.string(), CdDriveSource::Kind::kCueImage};
  }

  // Everything the stream gives until it is finished, taken in pieces of `piece` bytes.
  static std::vector<uint8_t> TakeAll(DriveAudioStream& stream, size_t piece) {
    std::vector<uint8_t> all, buffer(piece);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stream.Finished() && std::chrono::steady_clock::now() < deadline) {
      const size_t n = stream.Take(buffer);
      all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n));
      if (n == 0) std::this_thread::yield();
    }
    EXPECT_TRUE(stream.Finished());
    return all;
  }

  TempDir dir_;
  fs::path cue_;
  CdDriveSource drive_;
};

TEST_F(CdDriveGame, TheGameIsFoundAndTheTracksAreTheCd) {
  std::string error;
  std::shared_ptr<DiscGame> game = DiscGame::OpenDrive(drive_, error);
  ASSERT_TRUE(game) << error;
  EXPECT_EQ(game->GameFolderOnDisc(), "SUB");
  EXPECT_EQ(game->ImagePath(), cue_);
  GameFolder folder(cue_, game);
  EXPECT_EQ(folder.Size("pic.BMP"), 13u);
  // Saves go to a data folder named from the disc: the same disc, the same name.
  auto again = DiscGame::OpenDrive(drive_, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(game->Id(), again->Id());
  EXPECT_EQ(game->Id().rfind("TWD3_GAME-", 0), 0u) << game->Id();

  RecordingPlayers players;
  std::string told;
  MediaCommandDevice device(players, dir_.Path(), [&](const std::string& t) { told += t; });
  device.UseDiscImage(game->Image());
  EXPECT_EQ(device.Send("open cdaudio shareable").error, 0u);
  EXPECT_EQ(device.Send("play cdaudio from 2 to 3").error, 0u);
  EXPECT_EQ(device.Send("status cdaudio mode").text, "playing");
  EXPECT_EQ(players.plays, (std::vector<std::pair<int, int>>{{2, 3}}));
  EXPECT_EQ(told, "");

  EXPECT_NE(device.Send("play cdaudio from 2 to 4").error, 0u);  // past the last track

  // What plays is where our own reader of the image finds it.
  auto image = DiscGame::Open(cue_, error);
  ASSERT_TRUE(image) << error;
  for (const auto& [first, end] : std::vector<std::pair<int, int>>{{2, 3}, {3, 4}, {1, 4}}) {
    const auto a = ImageAudioRuns(*game->Image(), first, end);
    const auto b = ImageAudioRuns(*image->Image(), first, end);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].track, b[i].track);
      EXPECT_EQ(a[i].lba, b[i].lba);
      EXPECT_EQ(a[i].count, b[i].count);
    }
  }
}

TEST_F(CdDriveGame, TheStreamGivesTheTracksSamplesAsOurReaderReadsThem) {
  std::string error;
  auto game = DiscGame::OpenDrive(drive_, error);
  auto image = DiscGame::Open(cue_, error);
  ASSERT_TRUE(game && image) << error;
  const auto runs = ImageAudioRuns(*game->Image(), 2, 4);
  ASSERT_EQ(runs.size(), 1u);
  // More than the ring holds, so the reader waits for room on the way.
  ASSERT_GT(runs[0].count, DriveAudioStream::kRingSectors);
  std::vector<uint8_t> expected(size_t(runs[0].count) * kRawSectorBytes);
  ASSERT_TRUE(image->Image()->ReadAudio(runs[0].lba, runs[0].count, expected, error)) << error;

  DriveAudioStream stream;
  stream.Start(drive_, runs);
  const std::vector<uint8_t> heard = TakeAll(stream, 4 * 1021);  // not a whole sector
  EXPECT_TRUE(heard == expected) << heard.size() << " bytes, " << expected.size() << " expected";
  EXPECT_EQ(stream.TakeError(), "");
}

TEST_F(CdDriveGame, WhatTheDriveCannotReadIsSilenceToldOnce) {
  std::string error;
  auto game = DiscGame::OpenDrive(drive_, error);
  ASSERT_TRUE(game) << error;
  const int32_t end = game->Image()->End();
  DriveAudioStream stream;
  // Five sectors of sound, then ten past the end of the disc.
  stream.Start(drive_, {{2, end - 5, 15}});
  const std::vector<uint8_t> heard = TakeAll(stream, 8192);
  ASSERT_EQ(heard.size(), size_t(15) * kRawSectorBytes);
  EXPECT_EQ(AudioTag(heard.data()), 3 * 10000 + 55);
  EXPECT_TRUE(std::all_of(heard.begin() + 5 * kRawSectorBytes, heard.end(),
                          [](uint8_t b) { return b == 0; }));
  const std::string told = stream.TakeError();
  EXPECT_NE(told.find(cue_.string()), std::string::npos) << told;
  EXPECT_EQ(stream.TakeError(), "");

  // A drive that cannot be opened ends at once, saying why.
  stream.Start({"/dev/null", CdDriveSource::Kind::kDevice}, {{2, 0, 100}});
  EXPECT_TRUE(TakeAll(stream, 4096).empty());
  EXPECT_NE(stream.TakeError().find("/dev/null: not a CD drive"), std::string::npos);

  // Stopping while the reader waits for room returns.
  stream.Start(drive_, ImageAudioRuns(*game->Image(), 2, 4));
  std::vector<uint8_t> some(4096);
  while (stream.Take(some) == 0) std::this_thread::yield();
  stream.Stop();
}

TEST(CdDriveSourceTest, DevicesThatAreNoDrivesAreToldByName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/dev/null", "/dev/null: not a CD drive"},
      {"/dev/no-such-cd-drive", "no game folder or disc image /dev/no-such-cd-drive"},
  };
  for (const auto& [given, message] : cases) {
    std::string error;
    EXPECT_FALSE(OpenGameSource(given, error)) << given;
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace twd3
