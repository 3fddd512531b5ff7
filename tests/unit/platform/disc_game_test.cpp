// A game on a disc image: its folder looked up as a folder is, written beside in the player's
// data folder, what may be given as the game, and the image's audio tracks as the CD.
#include "platform/disc_game.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <map>

#include "formats/open_disc_image.h"
#include "platform/common/media_command_device.h"
#include "platform/game_folder.h"
#include "platform/game_source.h"
#include "support/test_pictures.h"
#include "unit/formats/disc_fixtures.h"
#include "unit/platform/recording_players.h"

namespace twd3 {
namespace {

using namespace disc_test;

std::string Text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// An .iso of the files (genisoimage, Joliet and Rock Ridge).
fs::path WriteIso(const fs::path& path,
                  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                  const std::string& options = "-J -R") {
  std::string log;
  const std::vector<uint8_t> iso = MakeIso(files, options, &log);
  EXPECT_FALSE(iso.empty()) << log;
  WriteFile(path, iso);
  return path;
}

class DiscGameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<uint8_t> zip = twd3::testing::MakeArchive(
        twd3::testing::ArchiveKind::kZip, {{"inside/pic.txt", Bytes("from the archive")}});
    WriteIso(dir_ / "game.iso", {{"GAME/0.txt", Bytes("scenario")},
                                 {"GAME/Data/Pic.bmp", Bytes("picture bytes")},
                                 {"GAME/pack.zip", zip},
                                 {"other.txt", Bytes("not the game's")}});
    std::string error;
    source_ = OpenGameSource(dir_ / "game.iso", error);
    ASSERT_TRUE(source_) << error;
    ASSERT_TRUE(source_->disc);
  }

  TempDir dir_;
  std::optional<GameSource> source_;
};

TEST_F(DiscGameFolder, NamesAreLookedUpAsInAFolderAndNothingLeavesTheGameFolder) {
  GameFolder folder(source_->root, source_->disc);
  EXPECT_EQ(source_->disc->GameFolderOnDisc(), "GAME");
  std::error_code error;
  const auto found = folder.Find("data\\PIC.BMP", error);
  ASSERT_TRUE(found) << error.message();
  EXPECT_EQ(found->lexically_relative(folder.Root()).generic_string(), "Data/Pic.bmp");
  EXPECT_EQ(folder.Size("Data/pic.bmp"), 13u);
  EXPECT_EQ(Text(*folder.Read("DATA\\PIC.BMP", 100)), "picture bytes");
  EXPECT_FALSE(folder.Read("data/pic.bmp", 5, error));  // over the cap
  EXPECT_EQ(error, std::errc::file_too_large);
  std::vector<uint8_t> head(7);
  EXPECT_EQ(folder.ReadInto("data/pic.bmp", head, error), 7u);
  EXPECT_EQ(Text(head), "picture");
  EXPECT_TRUE(folder.Readable("0.TXT"));
  EXPECT_FALSE(folder.Find("data", error));
  EXPECT_EQ(error, std::errc::is_a_directory);
  EXPECT_FALSE(folder.Find("missing.bmp", error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(folder.Exists("..\\other.txt"));
  EXPECT_FALSE(folder.Exists("../other.txt"));
  EXPECT_EQ(folder.ExtractFromArchive("PACK.ZIP", "INSIDE\\PIC.TXT").status,
            ArchiveStatus::kExtracted);
  EXPECT_NE(folder.ExtractFromArchive("pack.zip", "nothing.txt").status, ArchiveStatus::kExtracted);
}

TEST_F(DiscGameFolder, WritesGoToTheDataFolderNamedForTheDiscAndComeBackFirst) {
  GameFolder folder(source_->root, source_->disc);
  EXPECT_FALSE(folder.Write("save.dat", Bytes("x")));  // no fallback: a disc is never written
  setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  const fs::path fallback = folder.WriteFallbackFor("Caption");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(fallback.parent_path(), dir_ / "data" / "twd3");
  EXPECT_EQ(fallback.filename().string(), source_->disc->Id());
  folder.SetWriteFallback(fallback);
  ASSERT_TRUE(folder.Write("save.dat", Bytes("saved")));
  EXPECT_EQ(Text(disc_test::ReadWholeFile(fallback / "save.dat")), "saved");
  EXPECT_EQ(Text(*folder.Read("SAVE.DAT", 100)), "saved");
  // A file the game ships is overridden by one written since.
  ASSERT_TRUE(folder.Write("0.txt", Bytes("new")));
  EXPECT_EQ(Text(*folder.Read("0.TXT", 100)), "new");
  EXPECT_TRUE(folder.Remove("0.txt"));
  EXPECT_EQ(Text(*folder.Read("0.TXT", 100)), "scenario");
  EXPECT_EQ(folder.TakeFallbackNotice(), fallback);
}

// A picture kept in two extents (ISO 9660 level 3) is read whole through the folder; an
// interleaved one is there, but cannot be read.
TEST(DiscGameExtents, AFileInTwoExtentsIsReadAndAnInterleavedOneIsThere) {
  TinyIso iso(30);
  iso.Volume(20, 2048);
  std::vector<uint8_t> picture(2048 + 300);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + 3);
  std::copy(picture.begin(), picture.begin() + 2048, iso.Sector(24));
  std::copy(picture.begin() + 2048, picture.end(), iso.Sector(22));
  std::copy_n("*START", 6, iso.Sector(26));
  size_t at = iso.Dots(20, 2048, 20);
  at = iso.Record(20, at, 26, 6, 0, "0.TXT;1");
  at = iso.Record(20, at, 24, 2048, 0x80, "BG.BMP;1");
  at = iso.Record(20, at, 22, 300, 0, "BG.BMP;1");
  const size_t woven = at;
  iso.Record(20, at, 27, 100, 0, "WOVEN.BMP;1");
  iso.Sector(20)[woven + 26] = 1;
  iso.Sector(20)[woven + 27] = 1;
  TempDir dir;
  WriteFile(dir / "level3.iso", iso.Bytes());
  std::string why;
  std::shared_ptr<DiscGame> disc = DiscGame::Open(dir / "level3.iso", why);
  ASSERT_TRUE(disc) << why;
  GameFolder folder(dir / "level3.iso", disc);
  std::error_code error;
  EXPECT_EQ(folder.Size("bg.bmp"), picture.size());
  const std::optional<std::vector<uint8_t>> read = folder.Read("bg.bmp", 1 << 20, error);
  ASSERT_TRUE(read) << error.message();
  EXPECT_EQ(*read, picture);
  EXPECT_TRUE(folder.Find("woven.bmp", error));
  EXPECT_FALSE(folder.Read("woven.bmp", 1 << 20, error));
  EXPECT_EQ(error, std::errc::io_error);
}

TEST(DiscGameId, TellsDiscsApartAndKeepsOneDiscsNameWhateverItsFileIsCalled) {
  TempDir dir;
  WriteIso(dir / "a.iso", {{"0.txt", Bytes("one")}});
  WriteIso(dir / "b.iso", {{"0.txt", Bytes("two, longer")}});
  fs::copy_file(dir / "a.iso", dir / "renamed.iso");
  std::string error;
  auto a = DiscGame::Open(dir / "a.iso", error);
  auto b = DiscGame::Open(dir / "b.iso", error);
  auto again = DiscGame::Open(dir / "renamed.iso", error);
  ASSERT_TRUE(a && b && again) << error;
  EXPECT_EQ(a->GameFolderOnDisc(), "");
  EXPECT_NE(a->Id(), b->Id());
  EXPECT_EQ(a->Id(), again->Id());

  // Plain ISO 9660 names are upper case by rule: a name is then spelled as the game wrote it, so
  // no file is said to be found only by ignoring case.
  WriteIso(dir / "plain.iso", {{"data/pic.bmp", Bytes("x")}, {"0.txt", Bytes("s")}}, "");
  auto plain = DiscGame::Open(dir / "plain.iso", error);
  ASSERT_TRUE(plain) << error;
  auto found = plain->Find("Data\\pic.Bmp", error);
  ASSERT_TRUE(found) << error;
  EXPECT_EQ(found->spelled, "Data/pic.Bmp");
  EXPECT_EQ(found->entry.name, "PIC.BMP");
}

TEST(GameSourceTest, WhatMayBeGivenAsTheGame) {
  TempDir dir;
  const auto game =
      std::vector<std::pair<std::string, std::vector<uint8_t>>>{{"0.txt", Bytes("scenario")}};
  fs::create_directories(dir / "folder");
  WriteFile(dir / "folder" / "0.TXT", "scenario");
  WriteIso(dir / "folder" / "ignored.iso", game);  // a folder with a scenario is the game
  fs::create_directories(dir / "one");
  WriteIso(dir / "one" / "disc.bin", game);
  WriteFile(dir / "one" / "disc.cue",
            "FILE \"disc.bin\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n");
  fs::create_directories(dir / "lone");
  WriteIso(dir / "lone" / "game.ISO", game);
  {
    // A Nero image (track-at-once, version 1) of the same file system.
    std::vector<uint8_t> nrg = MakeIso(game, "");
    const uint32_t chunks = static_cast<uint32_t>(nrg.size());
    const auto be32 = [&](uint32_t v) {
      for (int i = 3; i >= 0; --i) nrg.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (char c : std::string("ETNF")) nrg.push_back(static_cast<uint8_t>(c));
    be32(20);
    for (uint32_t v : {0u, chunks, 0u, 0u, 0u}) be32(v);
    for (char c : std::string("END!")) nrg.push_back(static_cast<uint8_t>(c));
    be32(0);
    for (char c : std::string("NERO")) nrg.push_back(static_cast<uint8_t>(c));
    be32(chunks);
    WriteFile(dir / "nero" / "game.nrg", nrg);
  }
  fs::create_directories(dir / "two");
  WriteIso(dir / "two" / "a.iso", game);
  WriteIso(dir / "two" / "b.iso", game);
  fs::create_directories(dir / "empty");

  struct Case {
    std::string given;
    std::string root;   // relative to dir; empty when it fails
    std::string error;  // a part of the message
  };
  const std::vector<Case> cases = {
      {"folder", "folder", ""},
      {"one", "one/disc.cue", ""},  // the sheet wins over its sectors
      {"one/disc.bin", "one/disc.bin", ""},
      {"lone", "lone/game.ISO", ""},
      {"nero", "nero/game.nrg", ""},
      {"empty", "empty", ""},  // as before: the game then says there is no scenario
      {"two", "", "several disc images (a.iso, b.iso)"},
      {"nothing", "", "no game folder or disc image"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto source = OpenGameSource(dir / c.given, error);
    if (c.root.empty()) {
      EXPECT_FALSE(source) << c.given;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.given << ": " << error;
    } else {
      ASSERT_TRUE(source) << c.given << ": " << error;
      EXPECT_EQ(source->root, dir / c.root) << c.given;
      EXPECT_EQ(source->disc != nullptr, c.given != "folder" && c.given != "empty") << c.given;
    }
  }
}

TEST(GameSourceTest, BadImagesAreToldByNameAndFault) {
  TempDir dir;
  WriteFile(dir / "missing.cue",
            "FILE \"gone.bin\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n");
  WriteIso(dir / "nogame.iso", {{"readme.txt", Bytes("no scenario here")}});
  const std::vector<uint8_t> iso = MakeIso({{"0.txt", Bytes("scenario")}}, "-J -R");
  WriteFile(dir / "cut.iso", std::vector<uint8_t>(iso.begin(), iso.begin() + 16 * 2048 + 100));
  WriteFile(dir / "junk.iso", std::vector<uint8_t>(40000, 0x5a));
  WriteFile(dir / "audio.bin", AudioSectors(200, 1));
  WriteFile(dir / "audio.cue", "FILE \"audio.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
  const std::map<std::string, std::string> cases = {
      {"missing.cue", "gone.bin"},    {"nogame.iso", "no folder on the disc holds a game"},
      {"cut.iso", "cut.iso"},         {"junk.iso", "junk.iso"},
      {"audio.cue", "no data track"},
  };
  for (const auto& [file, part] : cases) {
    std::string error;
    EXPECT_FALSE(OpenGameSource(dir / file, error)) << file;
    EXPECT_NE(error.find(part), std::string::npos) << file << ": " << error;
    EXPECT_NE(error.find(file), std::string::npos) << file << ": " << error;
  }
}

TEST(ImageCd, TheImagesTableOfTracksIsTheCd) {
  TempDir dir;
  const std::vector<uint8_t> iso = MakeIso({{"0.txt", Bytes("scenario")}}, "-J -R");
  std::vector<uint8_t> bin = RawMode1(iso);
  const int32_t dataSectors = static_cast<int32_t>(iso.size() / 2048);
  for (int track = 2; track <= 3; ++track) {
    const auto audio = AudioSectors(150 + 300, track);  // pregap and track alike tagged
    bin.insert(bin.end(), audio.begin(), audio.end());
  }
  WriteFile(dir / "game.bin", bin);
  auto msf = [](int32_t f) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", f / 4500, f / 75 % 60, f % 75);
    return std::string(text);
  };
  WriteFile(dir / "game.cue",
            "FILE \"game.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n"
            " TRACK 02 AUDIO\n  INDEX 00 " +
                msf(dataSectors) + "\n  INDEX 01 " + msf(dataSectors + 150) +
                "\n TRACK 03 AUDIO\n  INDEX 00 " + msf(dataSectors + 450) + "\n  INDEX 01 " +
                msf(dataSectors + 600) + "\n");
  std::string error;
  std::shared_ptr<DiscGame> game = DiscGame::Open(dir / "game.cue", error);
  ASSERT_TRUE(game) << error;

  RecordingPlayers players;
  std::string told;
  MediaCommandDevice device(players, dir.Path(), [&](const std::string& t) { told += t; });
  device.UseDiscImage(game->Image());
  EXPECT_EQ(device.Send("status cdaudio mode").text, "stopped");
  EXPECT_EQ(device.Send("open cdaudio shareable").error, 0u);
  EXPECT_EQ(device.Send("play cdaudio from 2 to 3").error, 0u);
  EXPECT_EQ(device.Send("status cdaudio mode").text, "playing");
  EXPECT_NE(device.Send("play cdaudio from 2 to 4").error, 0u);  // past the last track
  EXPECT_NE(device.Send("play cdaudio from 0").error, 0u);
  EXPECT_EQ(device.Send("play cdaudio from 3").error, 0u);
  device.EndMedia("cdaudio");
  EXPECT_EQ(device.Send("status cdaudio mode").text, "stopped");
  EXPECT_EQ(players.plays, (std::vector<std::pair<int, int>>{{2, 3}, {3, 4}}));
  ASSERT_EQ(players.image, game->Image());
  EXPECT_EQ(told, "");

  // Track 2 plays from its INDEX 01 to track 3's; the data track is never played.
  const auto runs = ImageAudioRuns(*players.image, 1, 4);
  ASSERT_EQ(runs.size(), 1u);  // the two tracks' sectors join up
  EXPECT_EQ(runs[0].lba, dataSectors + 150);
  EXPECT_EQ(runs[0].count, 300 + 450);
  const auto second = ImageAudioRuns(*players.image, 2, 3);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].count, 300 + 150);  // up to track 3's INDEX 01
  std::vector<uint8_t> sector(kRawSectorBytes);
  ASSERT_TRUE(players.image->ReadAudio(second[0].lba, 1, sector, error)) << error;
  EXPECT_EQ(AudioTag(sector.data()), 2 * 10000 + 150);

  // A disc with no audio is no CD: told once, naming the image.
  WriteFile(dir / "data.iso", iso);
  auto dataOnly = DiscGame::Open(dir / "data.iso", error);
  ASSERT_TRUE(dataOnly) << error;
  MediaCommandDevice silent(players, dir.Path(), [&](const std::string& t) { told += t; });
  silent.UseDiscImage(dataOnly->Image());
  EXPECT_NE(silent.Send("open cdaudio shareable").error, 0u);
  EXPECT_NE(told.find("data.iso"), std::string::npos) << told;
}

}  // namespace
}  // namespace twd3
