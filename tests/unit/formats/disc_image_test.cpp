#include "formats/disc_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "formats/alcohol_mds.h"
#include "formats/clone_cd.h"
#include "formats/disc_game_folder.h"
#include "formats/iso9660_fs.h"
#include "formats/open_disc_image.h"
#include "formats/plain_image.h"
#include "unit/formats/disc_fixtures.h"

namespace twd3 {
namespace {

using namespace disc_test;

std::string Msf(int frames) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", frames / 4500, frames / 75 % 60, frames % 75);
  return text;
}

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> bytes(5000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
  return bytes;
}

const std::string kScenario = "*START\r\nHello\r\n";

// The game's file system, with Rock Ridge and Joliet names.
const std::vector<uint8_t>& GameIso() {
  static const std::vector<uint8_t> iso = [] {
    std::string log;
    std::vector<uint8_t> made = MakeIso({{"Game/0.txt", Bytes(kScenario)},
                                         {"Game/bg/Bg01.bmp", Picture()},
                                         {"readme.txt", Bytes("read me")}},
                                        "-J -R", &log);
    EXPECT_FALSE(made.empty()) << "genisoimage failed (scripts/install-deps installs it): " << log;
    return made;
  }();
  return iso;
}

struct CcdTrack {
  int point;
  bool data;
  int plba;
  int index0 = -1;
};

std::string Ccd(const std::vector<CcdTrack>& tracks, int leadOut, bool scrambled = false) {
  std::string s =
      "[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=" + std::to_string(tracks.size() + 3) +
      "\r\nSessions=1\r\nDataTracksScrambled=" + (scrambled ? "1" : "0") +
      "\r\nCDTextLength=0\r\n[Session 1]\r\nPreGapMode=1\r\n";
  int entry = 0;
  const auto add = [&](int point, int control, int plba) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", point);
    const int address = plba + 150;
    s += "[Entry " + std::to_string(entry++) + "]\r\nSession=1\r\nPoint=" + hex +
         "\r\nADR=0x01\r\nControl=0x0" + std::to_string(control) +
         "\r\nTrackNo=0\r\nAMin=0\r\nASec=0\r\nAFrame=0\r\nALBA=-150\r\nZero=0\r\nPMin=" +
         std::to_string(address / 4500) + "\r\nPSec=" + std::to_string(address / 75 % 60) +
         "\r\nPFrame=" + std::to_string(address % 75) + "\r\nPLBA=" + std::to_string(plba) + "\r\n";
  };
  add(0xa0, 4, 4350);
  add(0xa1, 0, 4350);
  add(0xa2, 0, leadOut);
  for (const CcdTrack& t : tracks) add(t.point, t.data ? 4 : 0, t.plba);
  for (const CcdTrack& t : tracks) {
    s += "[TRACK " + std::to_string(t.point) + "]\r\nMODE=" + (t.data ? "1" : "0") + "\r\n";
    if (t.index0 >= 0) s += "INDEX 0=" + std::to_string(t.index0) + "\r\n";
    s += "INDEX 1=" + std::to_string(t.plba) + "\r\n";
  }
  return s;
}

// The game's sectors and two audio tracks, the second with 30 sectors of pregap: what a .bin,
// .img or .mdf holds.
class GameDisc : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(GameIso().empty());
    data_ = static_cast<int>(GameIso().size() / 2048);
    raw_ = RawMode1(GameIso()) + AudioSectors(100, 2) + AudioSectors(80, 3);
  }

  std::string CueText(const std::string& bin) const {
    return "FILE \"" + bin + "\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n" +
           " TRACK 02 AUDIO\n  INDEX 01 " + Msf(data_) + "\n TRACK 03 AUDIO\n  INDEX 00 " +
           Msf(data_ + 100) + "\n  INDEX 01 " + Msf(data_ + 130) + "\n";
  }
  std::string CcdText() const {
    return Ccd({{1, true, 0}, {2, false, data_}, {3, false, data_ + 130, data_ + 100}},
               data_ + 180);
  }
  std::vector<uint8_t> MdsBytes(const std::string& name = "*.mdf") const {
    return Mds({{1, 0xaa, 2352, 0, 0, 150, uint32_t(data_)},
                {2, 0xa9, 2352, uint32_t(data_), uint64_t(data_) * 2352, 0, 130},
                {3, 0xa9, 2352, uint32_t(data_ + 130), uint64_t(data_ + 130) * 2352, 0, 50}},
               data_ + 180, name);
  }

  TempDir dir_;
  int data_ = 0;
  std::vector<uint8_t> raw_;
};

void ExpectGameReadable(const DiscImage& disc) {
  std::string error;
  std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(disc, error);
  ASSERT_TRUE(fs) << error;
  EXPECT_EQ(fs->Names(), IsoNames::kRockRidge);
  EXPECT_EQ(fs->VolumeLabel(), "TWD3TEST");
  std::optional<std::string> folder = FindDiscGameFolder(*fs, error);
  ASSERT_TRUE(folder) << error;
  EXPECT_EQ(*folder, "Game");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs->ReadFile(*folder + "\\BG\\BG01.BMP", bytes, error)) << error;
  EXPECT_EQ(bytes, Picture());
  ASSERT_TRUE(fs->ReadFile("game/0.TXT", bytes, error)) << error;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kScenario);
  // Parts of a file, across sector boundaries.
  std::optional<IsoEntry> picture = fs->Find("/Game/bg/bg01.bmp", error);
  ASSERT_TRUE(picture) << error;
  std::vector<uint8_t> part(3000);
  ASSERT_TRUE(fs->Read(*picture, 1000, part, error)) << error;
  EXPECT_TRUE(std::equal(part.begin(), part.end(), Picture().begin() + 1000));
  EXPECT_FALSE(fs->Read(*picture, 2001, part, error));
}

TEST_F(GameDisc, TheGameIsReadThroughEveryKindOfImage) {
  WriteFile(dir_ / "cue" / "Game Disc.bin", raw_);
  WriteFile(dir_ / "cue" / "Game Disc.cue", CueText("Game Disc.bin"));
  WriteFile(dir_ / "ccd" / "game.img", raw_);
  WriteFile(dir_ / "ccd" / "game.ccd", CcdText());
  WriteFile(dir_ / "mds" / "game.mdf", raw_);
  WriteFile(dir_ / "mds" / "game.mds", MdsBytes());
  WriteFile(dir_ / "iso" / "game.iso", GameIso());
  WriteFile(dir_ / "raw" / "game.iso", RawMode1(GameIso()));
  WriteFile(dir_ / "cooked" / "game.bin", GameIso());
  WriteFile(dir_ / "cooked" / "GAME.CUE",
            "FILE game.bin BINARY\nTRACK 1 MODE1/2048\nINDEX 1 00:00:00\n");
  WriteFile(dir_ / "sniffed" / "game.disc", MdsBytes("game.mdf"));
  WriteFile(dir_ / "sniffed" / "GAME.MDF", raw_);
  const fs::path images[] = {dir_ / "cue" / "Game Disc.cue", dir_ / "cue" / "Game Disc.bin",
                             dir_ / "ccd" / "game.ccd",      dir_ / "ccd" / "game.img",
                             dir_ / "mds" / "game.mds",      dir_ / "mds" / "game.mdf",
                             dir_ / "iso" / "game.iso",      dir_ / "raw" / "game.iso",
                             dir_ / "cooked" / "game.bin",   dir_ / "sniffed" / "game.disc"};
  for (const fs::path& image : images) {
    SCOPED_TRACE(image.string());
    std::string error;
    std::unique_ptr<DiscImage> disc = OpenDiscImage(image, error);
    ASSERT_TRUE(disc) << error;
    ExpectGameReadable(*disc);
    if (image.extension() == ".iso") {  // one data track, nothing more
      ASSERT_EQ(disc->Tracks().size(), 1u);
      const DiscTrack& t = disc->Tracks()[0];
      EXPECT_EQ(t.mode, TrackMode::kMode1);
      EXPECT_EQ(t.start, 0);
      EXPECT_EQ(t.length, data_);
      EXPECT_EQ(t.sectorSize, image.parent_path().filename() == "raw" ? 2352u : 2048u);
    }
  }
}

TEST_F(GameDisc, TrackTablesOfCloneCdAndAlcohol) {
  WriteFile(dir_ / "game.img", raw_);
  WriteFile(dir_ / "game.ccd", CcdText());
  WriteFile(dir_ / "game.mdf", raw_);
  WriteFile(dir_ / "game.mds", MdsBytes());
  std::string error;
  std::unique_ptr<DiscImage> ccd = OpenCloneCdImage(dir_ / "game.ccd", error);
  ASSERT_TRUE(ccd) << error;
  std::unique_ptr<DiscImage> mds = OpenMdsImage(dir_ / "game.mds", error);
  ASSERT_TRUE(mds) << error;
  struct Want {
    TrackMode mode;
    int32_t start, length, pregap;
  };
  // CloneCD keeps every sector in the .img, the pregap of track 3 too.
  const Want ccdWant[] = {{TrackMode::kMode1, 0, data_, 0},
                          {TrackMode::kAudio, data_, 100, 0},
                          {TrackMode::kAudio, data_ + 130, 50, 30}};
  // Alcohol keeps no pregaps; the first track's two seconds lie before sector 0.
  const Want mdsWant[] = {{TrackMode::kMode1, 0, data_, 150},
                          {TrackMode::kAudio, data_, 130, 0},
                          {TrackMode::kAudio, data_ + 130, 50, 0}};
  for (const auto& [disc, want] : {std::pair{ccd.get(), ccdWant}, std::pair{mds.get(), mdsWant}}) {
    ASSERT_EQ(disc->Tracks().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const DiscTrack& t = disc->Tracks()[i];
      SCOPED_TRACE(disc->Name() + " track " + std::to_string(i + 1));
      EXPECT_EQ(t.number, int(i + 1));
      EXPECT_EQ(t.mode, want[i].mode);
      EXPECT_EQ(t.start, want[i].start);
      EXPECT_EQ(t.length, want[i].length);
      EXPECT_EQ(t.pregap, want[i].pregap);
      EXPECT_EQ(t.fileOffset, uint64_t(t.start) * 2352);
      EXPECT_EQ(t.sectorSize, 2352u);
    }
    std::vector<uint8_t> frame(2352);
    ASSERT_TRUE(disc->ReadAudio(data_ + 100, 1, frame, error)) << error;
    EXPECT_EQ(AudioTag(frame.data()), 30000);
    ASSERT_TRUE(disc->ReadAudio(data_ + 179, 1, frame, error)) << error;
    EXPECT_EQ(AudioTag(frame.data()), 30079);
  }
  // The mds's silent pregap before sector 0.
  std::vector<uint8_t> sector(2048, 0xff);
  ASSERT_TRUE(mds->ReadData(-1, 1, sector, error)) << error;
  EXPECT_EQ(sector, std::vector<uint8_t>(2048, 0));
}

TEST_F(GameDisc, CloneCdFilesThatLie) {
  WriteFile(dir_ / "game.img", raw_);
  const int end = data_ + 180;
  const struct {
    std::string ccd;
    std::string error;
  } cases[] = {
      {Ccd({{1, true, 0}, {2, false, end + 10}}, end + 20),
       "game.img is cut short: track 1 ends at byte " + std::to_string((end + 10) * 2352)},
      {Ccd({{1, true, 0}, {2, false, data_}}, data_ - 5), "not before the lead-out"},
      {Ccd({{1, true, 0}, {2, false, data_}, {3, false, data_ - 10}}, end),
       "track 2 starts at sector " + std::to_string(data_) + ", not before track 3"},
      {Ccd({{1, true, -20}}, end), "off the disc"},
      {Ccd({{1, true, 0}, {1, false, 10}}, end), "listed twice"},
      {Ccd({{1, true, 0}, {2, false, data_, 0}}, end), "INDEX 0 at 0 lies before"},
      {Ccd({{1, true, 0}}, end, true), "scrambled"},
      {Ccd({}, end), "no tracks"},
      {"[CloneCD]\nVersion=3\n[Entry 0]\nPoint=0x01\nPLBA=zero\n", "PLBA=zero is no number"},
      {"[CloneCD]\n[Entry 0\n", "closing ]"},
      {"just some text\n", "neither [section] nor key=value"},
      {"", "this is no .ccd"},
      {"[CloneCD]\n[TRACK 1]\nMODE=7\n[Entry 0]\nPoint=1\nPLBA=0\n", "MODE=7"},
  };
  for (const auto& c : cases) {
    WriteFile(dir_ / "game.ccd", c.ccd);
    std::string error;
    EXPECT_FALSE(OpenCloneCdImage(dir_ / "game.ccd", error)) << c.ccd;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.rfind("game.ccd", 0), 0u) << error;
  }
  fs::remove(dir_ / "game.img");
  std::string error;
  EXPECT_FALSE(OpenCloneCdImage(dir_ / "game.ccd", error));
  EXPECT_NE(error.find("game.img is not beside it"), std::string::npos) << error;
}

// An image cut short is refused when it is opened, naming the file and what it lacks, whatever
// the sheet: a lead-out past the end of the .img, an Alcohol track longer than its .mdf, a
// file system larger than the track that holds it (a lone .bin, a cue that takes its last
// track's length from the file).
TEST_F(GameDisc, ACutImageIsRefusedWhenOpened) {
  const size_t missing = 2352 * 20 + 100;
  std::vector<uint8_t> cut(raw_.begin(), raw_.end() - missing);
  WriteFile(dir_ / "game.img", cut);
  WriteFile(dir_ / "game.ccd", CcdText());
  WriteFile(dir_ / "game.mdf", cut);
  WriteFile(dir_ / "game.mds", MdsBytes());
  const std::vector<uint8_t> data(raw_.begin(), raw_.begin() + 2352 * (data_ - 3));
  WriteFile(dir_ / "data.bin", data);
  WriteFile(dir_ / "data.cue",
            "FILE \"data.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n");
  WriteFile(dir_ / "lone.bin", data);
  const std::vector<uint8_t> iso(GameIso().begin(), GameIso().end() - 2048 * 10);
  WriteFile(dir_ / "cut.iso", iso);
  WriteFile(dir_ / "two.bin",
            std::vector<uint8_t>(raw_.begin(), raw_.begin() + 2352 * (data_ - 10)));
  WriteFile(dir_ / "two.cue", CueText("two.bin"));
  const std::string wholeTrack = std::to_string(data_);
  const struct {
    const char* image;
    std::string error;
  } cases[] = {
      {"game.ccd", "game.ccd: game.img is cut short: track 3 ends at byte " +
                       std::to_string(raw_.size()) + ", but the file has " +
                       std::to_string(cut.size()) + " bytes; " + std::to_string(missing) +
                       " bytes are missing"},
      {"game.mds",
       "game.mds: game.mdf is cut short: track 3 ends at byte " + std::to_string(raw_.size())},
      {"data.cue", "data.cue, track 1: data.bin is cut short: its file system has " + wholeTrack +
                       " sectors, of which the image holds " + std::to_string(data_ - 3) + "; " +
                       std::to_string(3 * 2352) + " bytes are missing"},
      {"two.cue", "two.cue line 5: track 2's INDEX 01 " + Msf(data_) +
                      " lies past the end of two.bin (" + std::to_string(2352 * (data_ - 10)) +
                      " bytes): the file is cut short (at least " + std::to_string(11 * 2352) +
                      " bytes are missing)"},
      {"lone.bin",
       "lone.bin, track 1: lone.bin is cut short: its file system has " + wholeTrack + " sectors"},
      {"cut.iso", "cut.iso, track 1: cut.iso is cut short: its file system has " + wholeTrack +
                      " sectors, of which the image holds " + std::to_string(data_ - 10) + "; " +
                      std::to_string(10 * 2048) + " bytes are missing"},
  };
  for (const auto& c : cases) {
    std::string error;
    std::unique_ptr<DiscImage> disc = OpenDiscImage(dir_ / c.image, error);
    if (disc) {
      std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error);
      EXPECT_FALSE(fs) << c.image;
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // Two run-out sectors of a track written track-at-once may be missing from its image; a
  // volume that counts the audio tracks after it (as some mixed-mode discs' do) is whole.
  const std::vector<uint8_t> runOut(raw_.begin(), raw_.begin() + 2352 * (data_ - 2));
  WriteFile(dir_ / "run-out.bin", runOut);
  std::vector<uint8_t> wholeDisc = raw_;
  const uint32_t sectors = static_cast<uint32_t>(raw_.size() / 2352);
  for (int i = 0; i < 4; ++i) {
    wholeDisc[16 * 2352 + 16 + 80 + i] = static_cast<uint8_t>(sectors >> (8 * i));
    wholeDisc[16 * 2352 + 16 + 84 + 3 - i] = static_cast<uint8_t>(sectors >> (8 * i));
  }
  WriteFile(dir_ / "mixed.bin", wholeDisc);
  WriteFile(dir_ / "mixed.cue", CueText("mixed.bin"));
  for (const char* image : {"run-out.bin", "mixed.cue"}) {
    std::string error;
    std::unique_ptr<DiscImage> disc = OpenDiscImage(dir_ / image, error);
    ASSERT_TRUE(disc) << error;
    ExpectGameReadable(*disc);
  }
}

// A lone .mdf may keep 96 bytes of subchannel data after each raw sector.
TEST_F(GameDisc, ALoneMdfWithSubchannels) {
  std::vector<uint8_t> withSubchannels;
  for (size_t at = 0; at < raw_.size(); at += 2352) {
    withSubchannels.insert(withSubchannels.end(), raw_.begin() + at, raw_.begin() + at + 2352);
    withSubchannels.insert(withSubchannels.end(), 96, 0xaa);
  }
  WriteFile(dir_ / "lone.mdf", withSubchannels);
  std::string error;
  std::unique_ptr<DiscImage> disc = OpenDiscImage(dir_ / "lone.mdf", error);
  ASSERT_TRUE(disc) << error;
  EXPECT_EQ(disc->Tracks()[0].sectorSize, 2448u);
  ExpectGameReadable(*disc);
}

void PutBe(std::vector<uint8_t>& to, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A Nero image: `sectors`, then the chunks, then the footer of version 2 ("NER5", 64-bit
// offsets) or 1 ("NERO").
std::vector<uint8_t> Nero(std::vector<uint8_t> sectors, const std::vector<uint8_t>& chunks,
                          bool version2) {
  const uint64_t chunksAt = sectors.size();
  sectors.insert(sectors.end(), chunks.begin(), chunks.end());
  const std::vector<uint8_t> end = Bytes("END!") + std::vector<uint8_t>(4);
  sectors.insert(sectors.end(), end.begin(), end.end());
  const std::vector<uint8_t> id = Bytes(version2 ? "NER5" : "NERO");
  sectors.insert(sectors.end(), id.begin(), id.end());
  PutBe(sectors, chunksAt, version2 ? 8 : 4);
  return sectors;
}

struct NeroDaoTrack {
  uint16_t sectorSize;
  uint16_t mode;
  uint64_t pregapAt, startAt, endAt;
};

// A disc-at-once chunk: DAOX (64-bit offsets) or DAOI.
std::vector<uint8_t> NeroDao(const std::vector<NeroDaoTrack>& tracks, bool x) {
  // Sizes, UPC and TOC type, then the first and the last track.
  std::vector<uint8_t> data =
      std::vector<uint8_t>(20) + std::vector<uint8_t>{1, uint8_t(tracks.size())};
  for (const NeroDaoTrack& t : tracks) {
    std::vector<uint8_t> entry = Bytes("000000000000");  // ISRC
    PutBe(entry, t.sectorSize, 2);
    PutBe(entry, t.mode, 2);
    PutBe(entry, 0, 2);
    for (uint64_t at : {t.pregapAt, t.startAt, t.endAt}) PutBe(entry, at, x ? 8 : 4);
    data = data + entry;
  }
  std::vector<uint8_t> chunk = Bytes(x ? "DAOX" : "DAOI");
  PutBe(chunk, data.size(), 4);
  return chunk + data;
}

// Nero images of disc-at-once (the first track's two-second pregap kept in the file, raw or
// cooked data, audio tracks with and without a pregap) and of track-at-once, version 1 and 2,
// whatever the file is called; tables that lie are refused as a Nero image's.
TEST_F(GameDisc, NeroImagesAreRead) {
  const uint64_t first = 150 * 2352;
  const uint64_t dataEnd = first + uint64_t(data_) * 2352;
  const uint64_t end2 = dataEnd + 100 * 2352;
  const uint64_t end3 = end2 + 80 * 2352;
  const std::vector<uint8_t> dao = Nero(std::vector<uint8_t>(first) + raw_,
                                        Bytes("CUEX") + std::vector<uint8_t>{0, 0, 0, 0} +
                                            NeroDao({{2352, 0x05, 0, first, dataEnd},
                                                     {2352, 0x07, dataEnd, dataEnd, end2},
                                                     {2352, 0x07, end2, end2 + 30 * 2352, end3}},
                                                    true),
                                        true);
  // Cooked data, version 1.
  std::vector<uint8_t> cooked = std::vector<uint8_t>(150 * 2048) + GameIso();
  const uint64_t cookedEnd = cooked.size();
  const std::vector<uint8_t> audio(raw_.begin() + int64_t(data_) * 2352, raw_.end());
  cooked.insert(cooked.end(), audio.begin(), audio.end());
  const std::vector<uint8_t> daoi = Nero(
      cooked,
      NeroDao(
          {{2048, 0x00, 0, 150 * 2048, cookedEnd},
           {2352, 0x07, cookedEnd, cookedEnd, cookedEnd + 100 * 2352},
           {2352, 0x07, cookedEnd + 100 * 2352, cookedEnd + 130 * 2352, cookedEnd + 180 * 2352}},
          false),
      false);
  std::vector<uint8_t> etnf = Bytes("ETNF");
  PutBe(etnf, 20, 4);
  for (uint64_t v :
       {uint64_t{0}, uint64_t(GameIso().size()), uint64_t{0}, uint64_t{0}, uint64_t{0}})
    PutBe(etnf, v, 4);
  const std::vector<uint8_t> tao = Nero(GameIso(), etnf, false);
  const struct {
    const char* name;
    const std::vector<uint8_t>& bytes;
    size_t tracks;
  } cases[] = {{"dao.nrg", dao, 3}, {"daoi.iso", daoi, 3}, {"tao.NRG", tao, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir_ / c.name, c.bytes);
    std::string error;
    std::unique_ptr<DiscImage> disc = OpenDiscImage(dir_ / c.name, error);
    ASSERT_TRUE(disc) << error;
    ASSERT_EQ(disc->Tracks().size(), c.tracks);
    EXPECT_EQ(disc->Tracks()[0].start, 0);
    EXPECT_EQ(disc->Tracks()[0].length, data_);
    ExpectGameReadable(*disc);
    if (c.tracks < 3) continue;
    const DiscTrack& third = disc->Tracks()[2];
    EXPECT_EQ(disc->Tracks()[1].start, data_);
    EXPECT_EQ(third.start, data_ + 130);
    EXPECT_EQ(third.pregap, 30);
    EXPECT_EQ(third.length, 50);
    std::vector<uint8_t> frames(2352);
    ASSERT_TRUE(disc->ReadAudio(third.start, 1, frames, error)) << error;
    EXPECT_EQ(AudioTag(frames.data()), 30030);
  }
  const struct {
    std::vector<uint8_t> bytes;
    const char* error;
  } lies[] = {
      {Nero(raw_, {}, true), "a Nero image without a table of tracks"},
      {Nero(raw_, NeroDao({{2352, 0x05, 0, 0, uint64_t(raw_.size()) + 2352}}, true), true),
       "a Nero image whose track 1 lies outside the file"},
      {Nero(raw_, NeroDao({{2000, 0x05, 0, 0, 2000}}, true), true),
       "a Nero image whose track 1 has 2000-byte sectors"},
      {[&] {
         std::vector<uint8_t> b = Nero(raw_, {}, true);
         b[b.size() - 1] = 0xff;  // the chunks start past the end
         return b;
       }(),
       "a Nero image whose chunks lie outside it"},
      {[&] {
         std::vector<uint8_t> b = Nero(raw_, {}, false);
         b.resize(b.size() - 16);  // END! lost
         const std::vector<uint8_t> id = Bytes("NERO");
         b.insert(b.end(), id.begin(), id.end());
         PutBe(b, raw_.size(), 4);
         return b;
       }(),
       "a Nero image whose chunks do not end"},
  };
  for (const auto& c : lies) {
    WriteFile(dir_ / "bad.nrg", c.bytes);
    std::string error;
    EXPECT_FALSE(OpenDiscImage(dir_ / "bad.nrg", error));
    EXPECT_NE(error.find(std::string("bad.nrg: ") + c.error), std::string::npos) << error;
  }
}

TEST_F(GameDisc, AlcoholDescriptorsThatLie) {
  WriteFile(dir_ / "game.mdf", raw_);
  const std::vector<uint8_t> good = MdsBytes();
  const auto track = [](int i) { return kMdsTracksAt + (i + 3) * kMdsTrackBytes; };
  const auto set32 = [](std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const struct {
    std::function<void(std::vector<uint8_t>&)> breakIt;
    const char* error;
  } cases[] = {
      {[](auto& d) { d[3] = 'X'; }, "this is no .mds"},
      {[](auto& d) { d[16] = 2; }, "only 1.x is read"},
      {[](auto& d) { d[0x12] = 0x10; }, "not a CD"},
      {[&](auto& d) { set32(d, 0x50, 0xfffffff0); }, "session blocks lie past its end"},
      {[&](auto& d) { set32(d, kMdsSessionAt + 20, uint32_t(d.size()) - 100); },
       "track blocks lie past the end"},
      {[&](auto& d) { set32(d, track(1) + 12, uint32_t(d.size()) - 4); },
       "track 2: its pregap and length"},
      {[&](auto& d) { set32(d, track(0) + 52, uint32_t(d.size())); }, "the footer naming its file"},
      {[&](auto& d) { d.back() = 'x'; }, "the name of its file is not inside"},
      {[&](auto& d) { set32(d, track(2) + 40, uint32_t(raw_.size() + 1)); },
       "track 3 starts at byte"},
      {[&](auto& d) { set32(d, track(2) + 36, uint32_t(data_ + 100)); },
       "inside the track before it"},
      {[&](auto& d) {
         d[track(0) + 16] = 0xd2;
         d[track(0) + 17] = 0x04;
       },
       "1234 bytes a sector"},
      {[&](auto& d) { d[track(0) + 1] = 8; }, "bytes a sector with subchannels"},
      {[&](auto& d) { set32(d, track(0) + 48, 2); }, "only images in one file are read"},
      {[&](auto& d) { d[track(1)] = 0xae; }, "track 2 has an unknown mode"},
      {[&](auto& d) { set32(d, track(2) + 44, 1); }, "track 3 starts at byte"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> mds = good;
    c.breakIt(mds);
    WriteFile(dir_ / "game.mds", mds);
    std::string error;
    EXPECT_FALSE(OpenMdsImage(dir_ / "game.mds", error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // Every cut of the descriptor is refused without reading past it (the sanitizers watch).
  for (size_t n = 0; n < good.size(); ++n) {
    MdsDescriptor parsed;
    std::string error;
    EXPECT_FALSE(ParseMds({good.data(), n}, parsed, error)) << n;
  }
  fs::remove(dir_ / "game.mdf");
  WriteFile(dir_ / "game.mds", good);
  std::string error;
  EXPECT_FALSE(OpenMdsImage(dir_ / "game.mds", error));
  EXPECT_NE(error.find("game.mds: track 1: game.mdf is not beside game.mds"), std::string::npos)
      << error;
}

TEST_F(GameDisc, AlcoholNamesItsFileInWideCharacters) {
  WriteFile(dir_ / "Other Name.MDF", raw_);
  WriteFile(dir_ / "game.mds",
            Mds({{1, 0xaa, 2352, 0, 0, 150, uint32_t(data_)}}, data_, "other name.mdf", true));
  std::string error;
  std::unique_ptr<DiscImage> disc = OpenMdsImage(dir_ / "game.mds", error);
  ASSERT_TRUE(disc) << error;
  EXPECT_EQ(disc->Files()[0].name, "other name.mdf");
  ExpectGameReadable(*disc);
}

// Opening a 700 MB image reads its table, the file system's descriptors and the directories
// asked for, and then the files read: nothing else.
TEST_F(GameDisc, OpeningALargeImageReadsOnlyWhatItNeeds) {
  WriteFile(dir_ / "data.bin", RawMode1(GameIso()));
  WriteFile(dir_ / "audio.bin", AudioSectors(1, 2));
  const uint64_t audioBytes = uint64_t{700} << 20;
  fs::resize_file(dir_ / "audio.bin", audioBytes);  // sparse: costs no disk
  std::string cue =
      "FILE data.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
      "FILE audio.bin BINARY\n";
  const int audioSectors = static_cast<int>(audioBytes / 2352);
  for (int t = 2; t <= 20; ++t)
    cue += "TRACK " + std::to_string(t) + " AUDIO\nINDEX 01 " + Msf((t - 2) * audioSectors / 19) +
           "\n";
  WriteFile(dir_ / "big.cue", cue);
  std::string error;
  std::unique_ptr<DiscImage> disc = OpenDiscImage(dir_ / "big.cue", error);
  ASSERT_TRUE(disc) << error;
  EXPECT_EQ(disc->BytesRead(), 0u);
  EXPECT_GT(uint64_t(disc->End()) * 2352, uint64_t{700} << 20);
  std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error);
  ASSERT_TRUE(fs) << error;
  std::optional<std::string> folder = FindDiscGameFolder(*fs, error);
  ASSERT_TRUE(folder) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs->ReadFile(*folder + "/bg/bg01.bmp", bytes, error)) << error;
  // Descriptors (16 to 18), the root's first sector twice, three directories, the picture's
  // three sectors, each a raw sector.
  EXPECT_LE(disc->BytesRead(), 12u * 2352) << disc->BytesRead();
  std::vector<uint8_t> frame(2352);
  ASSERT_TRUE(disc->ReadAudio(disc->Tracks().back().start + 5, 1, frame, error)) << error;
}

// A data track after an audio track, its file system made for sector 1000 (counting from the
// disc's start); and a data track with two seconds of pregap in its file (counting from the
// track's start).
TEST(DiscImage, TheFileSystemCountsFromTheDiscOrFromItsTrack) {
  TempDir dir;
  std::string log;
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"GAME/0.TXT", Bytes("*START")}};
  const std::vector<uint8_t> late = MakeIso(files, "-R -C 0,1000", &log);
  ASSERT_FALSE(late.empty()) << log;
  WriteFile(dir / "audio.bin", AudioSectors(1000, 1));
  WriteFile(dir / "late.bin", RawMode1(late, 1000));
  WriteFile(dir / "late.cue",
            "FILE audio.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
            "FILE late.bin BINARY\nTRACK 02 MODE1/2352\nINDEX 01 00:00:00\n");
  const std::vector<uint8_t> early = MakeIso(files, "-R", &log);
  ASSERT_FALSE(early.empty()) << log;
  WriteFile(dir / "pregap.bin",
            RawMode1(std::vector<uint8_t>(150 * 2048, 0)) + RawMode1(early, 150));
  WriteFile(dir / "pregap.cue",
            "FILE pregap.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 00 00:00:00\n"
            "INDEX 01 00:02:00\n");
  for (const char* cue : {"late.cue", "pregap.cue"}) {
    SCOPED_TRACE(cue);
    std::string error;
    std::unique_ptr<DiscImage> disc = OpenDiscImage(dir / cue, error);
    ASSERT_TRUE(disc) << error;
    EXPECT_EQ(disc->FirstDataTrack()->start, std::string(cue) == "late.cue" ? 1000 : 150);
    std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error);
    ASSERT_TRUE(fs) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fs->ReadFile("GAME/0.TXT", bytes, error)) << error;
    EXPECT_EQ(bytes, Bytes("*START"));
  }
}

// Raw sectors tell their mode in their header; the sheet's word for it does not matter.
TEST(DiscImage, RawSectorsOfEveryMode) {
  std::vector<uint8_t> raw = RawMode1(std::vector<uint8_t>(4 * 2048, 0x11));
  uint8_t* xa = raw.data() + 2352;  // Mode 2 Form 1
  xa[15] = 2;
  std::memset(xa + 16, 0, 8);
  std::memset(xa + 24, 0x22, 2048);
  uint8_t* form2 = raw.data() + 2 * 2352;
  form2[15] = 2;
  form2[18] = form2[22] = 0x20;
  raw[3 * 2352 + 5] = 0;  // no sync
  std::vector<DiscFile> files;
  files.push_back({"raw.bin", MemoryImageFile(raw)});
  std::string error;
  std::unique_ptr<DiscImage> disc =
      DiscImage::Create("raw", std::move(files), {DiscTrack{1, TrackMode::kMode2}},
                        {{0, 4, 0, 0, 0, 2352, SectorFormat::kRaw, 0}}, error);
  ASSERT_TRUE(disc) << error;
  std::vector<uint8_t> data(2 * 2048);
  ASSERT_TRUE(disc->ReadData(0, 2, data, error)) << error;
  EXPECT_EQ(data[0], 0x11);
  EXPECT_EQ(data[2048], 0x22);
  EXPECT_EQ(data[4095], 0x22);
  EXPECT_FALSE(disc->ReadData(2, 1, data, error));
  EXPECT_NE(error.find("track 1, LBA 2, raw.bin: the sector is Mode 2 Form 2"), std::string::npos)
      << error;
  EXPECT_FALSE(disc->ReadData(3, 1, data, error));
  EXPECT_NE(error.find("LBA 3, raw.bin: the sector has no sync pattern"), std::string::npos)
      << error;
  EXPECT_FALSE(disc->ReadData(4, 1, data, error));
  EXPECT_NE(error.find("no sector at LBA 4"), std::string::npos) << error;
  EXPECT_FALSE(disc->ReadData(0, 3, data, error));  // no room for three
}

TEST(DiscImage, TablesThatCannotBeAreRefused) {
  const auto file = [] {
    std::vector<DiscFile> files;
    files.push_back({"f.bin", MemoryImageFile(std::vector<uint8_t>(2352 * 10))});
    return files;
  };
  const DiscSpan raw{0, 10, 0, 0, 0, 2352, SectorFormat::kRaw, 0};
  const struct {
    std::vector<DiscTrack> tracks;
    std::vector<DiscSpan> spans;
    const char* error;
  } cases[] = {
      {{}, {}, "no tracks"},
      {{{2, TrackMode::kAudio}, {1, TrackMode::kAudio}}, {raw}, "track 1 follows track 2"},
      {{{100, TrackMode::kAudio}}, {raw}, "track number 100"},
      {{{1, TrackMode::kAudio, 20}}, {raw}, "no sector at its start"},
      {{{1, TrackMode::kAudio}, {2, TrackMode::kAudio, 5}},
       {{0, 6, 0, 0, 0, 2352, SectorFormat::kRaw, 0}, {5, 5, 1, 0, 0, 2352, SectorFormat::kRaw, 0}},
       "overlap"},
      {{{1, TrackMode::kMode1}},
       {{0, 10, 0, 0, 0, 2352, SectorFormat::kDecodedElsewhere, 0}},
       "Mode 1 sectors cannot be kept that way"},
      {{{1, TrackMode::kAudio}},
       {{0, 10, 0, 0, 0, 2048, SectorFormat::kRaw, 0}},
       "2048 bytes a sector"},
      {{{1, TrackMode::kAudio}}, {{0, 10, 0, 3, 0, 2352, SectorFormat::kRaw, 0}}, "no file holds"},
      {{{1, TrackMode::kAudio}},
       {{0, 10, 0, 0, 2352 * 10, 2352, SectorFormat::kRaw, 0}},
       "past its end"},
      {{{1, TrackMode::kAudio}},
       {{0, 10, 1, 0, 0, 2352, SectorFormat::kRaw, 0}},
       "out of track order"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DiscImage::Create("t", file(), c.tracks, c.spans, error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(DiscImage, CdrdaoTocIsRefusedWithAdvice) {
  TempDir dir;
  WriteFile(dir / "game.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"game.bin\"\n");
  std::string error;
  EXPECT_FALSE(OpenDiscImage(dir / "game.toc", error));
  EXPECT_NE(error.find("toc2cue"), std::string::npos) << error;
  EXPECT_FALSE(OpenDiscImage(dir / "none.iso", error));
  EXPECT_NE(error.find("none.iso"), std::string::npos) << error;
  WriteFile(dir / "empty.iso", "");
  EXPECT_FALSE(OpenDiscImage(dir / "empty.iso", error));
  EXPECT_NE(error.find("too small"), std::string::npos) << error;
}

}  // namespace
}  // namespace twd3
