// A CD drive read through libcdio. Without a drive, libcdio's own cue/bin reader stands in for
// one: the table of tracks, the data and the audio it gives must be those our own image reader
// finds in the same image.
#include "formats/cd_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "formats/open_disc_image.h"
#include "unit/formats/disc_fixtures.h"

namespace twd3 {
namespace {

using namespace disc_test;

const fs::path kMakeDisc = fs::path(TWD3_SOURCE_DIR) / "scripts/make-disc";

class CdDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "game" / "DATA");
    WriteFile(dir_ / "game" / "0.txt", "scenario");
    WriteFile(dir_ / "game" / "DATA" / "big.bin", std::vector<uint8_t>(40000, 0x3c));
    cue_ = MakeDiscWithScript(kMakeDisc, dir_.Path(), dir_ / "game", {100, 80});
    ASSERT_FALSE(cue_.empty());
    std::string error;
    image_ = OpenDiscImage(cue_, error);
    ASSERT_TRUE(image_) << error;
    drive_ = OpenCdDrive({cue_.string(), CdDriveSource::Kind::kCueImage}, error);
    ASSERT_TRUE(drive_) << error;
  }

  TempDir dir_;
  fs::path cue_;
  std::unique_ptr<DiscImage> image_;
  std::unique_ptr<DiscImage> drive_;
};

TEST_F(CdDriveTest, TheDrivesTableAndDataAreTheImages) {
  ASSERT_EQ(drive_->Tracks().size(), 3u);
  for (size_t i = 0; i < image_->Tracks().size(); ++i) {
    const DiscTrack& ours = image_->Tracks()[i];
    const DiscTrack& cdio = drive_->Tracks()[i];
    EXPECT_EQ(cdio.number, ours.number);
    EXPECT_EQ(cdio.mode, ours.mode) << ours.number;
    EXPECT_EQ(cdio.start, ours.start) << ours.number;
    EXPECT_EQ(cdio.pregap, ours.pregap) << ours.number;
    EXPECT_EQ(cdio.length, ours.length) << ours.number;
  }
  EXPECT_EQ(drive_->Tracks()[1].pregap, 150);
  EXPECT_EQ(drive_->End(), image_->End());

  // The whole data track, read in runs that cross the read chunks.
  const DiscTrack& data = drive_->Tracks()[0];
  std::string error;
  for (int32_t lba = 0; lba < data.length; lba += 37) {
    const int32_t n = std::min(37, data.length - lba);
    std::vector<uint8_t> a(size_t(n) * kDataSectorBytes), b(a.size());
    ASSERT_TRUE(drive_->ReadData(lba, n, a, error)) << error;
    ASSERT_TRUE(image_->ReadData(lba, n, b, error)) << error;
    ASSERT_EQ(a, b) << "LBA " << lba;
  }
  // Audio read plainly (the paranoid reader is below), across the pregap into track 3.
  const DiscTrack& three = drive_->Tracks()[2];
  std::vector<uint8_t> a(size_t(20) * kRawSectorBytes), b(a.size());
  ASSERT_TRUE(drive_->ReadAudio(three.start - 160, 20, a, error)) << error;
  ASSERT_TRUE(image_->ReadAudio(three.start - 160, 20, b, error)) << error;
  EXPECT_EQ(a, b);
  EXPECT_EQ(AudioTag(a.data() + 10 * kRawSectorBytes), 0);  // track 3's pregap: silence
  EXPECT_EQ(AudioTag(a.data()), 2 * 10000 + 90);

  // What is not there is an error, never a read off the disc.
  std::vector<uint8_t> one(kRawSectorBytes);
  EXPECT_FALSE(drive_->ReadAudio(drive_->End(), 1, one, error));
  EXPECT_FALSE(drive_->ReadData(three.start, 1, one, error));

  ASSERT_NE(CdDriveOf(*drive_), nullptr);
  EXPECT_EQ(CdDriveOf(*drive_)->path, cue_.string());
  EXPECT_EQ(CdDriveOf(*image_), nullptr);
}

TEST_F(CdDriveTest, ParanoiaReadsTheSamplesOurReaderReads) {
  std::string error;
  auto reader = CdAudioReader::Open({cue_.string(), CdDriveSource::Kind::kCueImage}, error);
  ASSERT_TRUE(reader) << error;
  const DiscTrack& two = image_->Tracks()[1];
  const DiscTrack& three = image_->Tracks()[2];
  std::vector<uint8_t> ours(kRawSectorBytes);
  std::array<uint8_t, kRawSectorBytes> read{};
  // On through a track, a jump forward, a jump back.
  const std::vector<int32_t> order = {two.start,        two.start + 1,    two.start + 2,
                                      three.start + 40, three.start + 41, two.start + 50,
                                      three.start + 79};
  for (int32_t lba : order) {
    ASSERT_TRUE(reader->Read(lba, read, error)) << lba << ": " << error;
    ASSERT_TRUE(image_->ReadAudio(lba, 1, ours, error)) << error;
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), read.begin())) << "LBA " << lba;
  }
  EXPECT_EQ(AudioTag(read.data()), 3 * 10000 + 79);
}

TEST(CdDriveOpen, WhatIsNoDriveIsToldByName) {
  TempDir dir;
  WriteFile(dir / "file.bin", std::vector<uint8_t>(4096, 0));
  WriteFile(dir / "bad.cue",
            "FILE \"gone.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n");
  struct Case {
    std::string path;
    CdDriveSource::Kind kind;
    std::string part;  // of the message, after the path
  };
  const std::vector<Case> cases = {
      {(dir / "no-such-device").string(), CdDriveSource::Kind::kDevice, "no such device"},
      {(dir / "file.bin").string(), CdDriveSource::Kind::kDevice, "not a CD drive"},
      {"/dev/null", CdDriveSource::Kind::kDevice, "not a CD drive"},
      {(dir / "bad.cue").string(), CdDriveSource::Kind::kCueImage, "cannot read it"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(OpenCdDrive({c.path, c.kind}, error)) << c.path;
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.part), std::string::npos) << error;
    EXPECT_FALSE(CdAudioReader::Open({c.path, c.kind}, error)) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace twd3
