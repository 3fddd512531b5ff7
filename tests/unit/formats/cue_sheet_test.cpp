#include "formats/cue_sheet.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "unit/formats/disc_fixtures.h"

namespace twd3 {
namespace {

using namespace disc_test;

std::string Msf(int frames) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", frames / 4500, frames / 75 % 60, frames % 75);
  return text;
}

std::unique_ptr<DiscImage> Open(const fs::path& cue, const std::string& text, std::string& error,
                                const CueOptions& options = {}) {
  WriteFile(cue, text);
  return OpenCueImage(cue, error, options);
}

TEST(CueSheet, SheetsThatCannotBeReadSayWhichLine) {
  const struct {
    const char* sheet;
    const char* error;
  } cases[] = {
      {"TRACK 01 MODE1/2352\n", "line 1: TRACK before any FILE"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:60:00\n",
       "line 3: INDEX: 00:60:00 is no time"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:75\n",
       "line 3: INDEX: 00:00:75"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 MODE3/2352\n", "line 2: TRACK 1: unknown mode MODE3/2352"},
      {"FILE \"a.bin\" BINARY\nTRACK 100 AUDIO\n", "line 2: TRACK: 100 is no track number"},
      {"FILE \"a.bin\" ISO\n", "line 1: FILE a.bin: unknown type ISO"},
      {"FILE \"a.bin BINARY\n", "line 1: FILE: the name's closing quote is missing"},
      {"FILE \"a.bin\"\n", "line 1: FILE a.bin: a type"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n",
       "line 2: track 1 has no INDEX 01"},
      {"FILE \"a.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\n",
       "line 4: TRACK 1 follows track 2"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 01 00:00:00\n",
       "line 4: INDEX 1 out of order"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 02 00:00:00\n",
       "line 3: INDEX 2 out of order"},
      {"FILE \"a.bin\" BINARY\nINDEX 01 00:00:00\n", "line 2: INDEX before any TRACK"},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nPREGAP 00:02:00\nPREGAP 00:01:00\n",
       "line 4: a second PREGAP in track 1"},
      {"REM nothing here\n", "no TRACK"},
      {"", "no TRACK"},
  };
  for (const auto& c : cases) {
    CueSheet sheet;
    std::string error;
    EXPECT_FALSE(ParseCueSheet(c.sheet, sheet, error)) << c.sheet;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.sheet << "\n -> " << error;
  }
  CueSheet sheet;
  std::string error;
  std::string withNul = "FILE \"a";
  withNul += '\0';
  withNul += "b\" BINARY\n";
  EXPECT_FALSE(ParseCueSheet(withNul, sheet, error));
  EXPECT_NE(error.find("NUL"), std::string::npos) << error;
}

// One bin: a data track, an audio track after two seconds of PREGAP silence, and an audio track
// whose INDEX 00 pregap is in the file.
TEST(CueSheet, OneBinWithPregapsInAndOutOfTheFile) {
  TempDir dir;
  const int data = 40;
  const std::vector<uint8_t> bin =
      std::vector<uint8_t>(size_t(data) * 2352, 0) + AudioSectors(100, 2) + AudioSectors(80, 3);
  WriteFile(dir / "game.bin", bin);
  std::string error;
  // Keywords in any case, CR LF, a byte-order mark, an unquoted name in another case.
  const std::string sheet =
      "\xEF\xBB\xBFREM made by hand\r\nfile GAME.BIN binary\r\n"
      "  track 01 mode1/2352\r\n    index 01 00:00:00\r\n"
      "  TRACK 02 AUDIO\r\n    PREGAP 00:02:00\r\n    INDEX 01 " +
      Msf(data) + "\r\n  TRACK 03 AUDIO\r\n    INDEX 00 " + Msf(data + 100) + "\r\n    INDEX 01 " +
      Msf(data + 130) + "\r\n";
  std::unique_ptr<DiscImage> disc = Open(dir / "game.cue", sheet, error);
  ASSERT_TRUE(disc) << error;
  const std::vector<DiscTrack>& t = disc->Tracks();
  ASSERT_EQ(t.size(), 3u);
  struct Want {
    int number;
    TrackMode mode;
    int32_t start, length, pregap;
    uint64_t offset;
  } want[] = {
      {1, TrackMode::kMode1, 0, data, 0, 0},
      {2, TrackMode::kAudio, data + 150, 100, 150, uint64_t(data) * 2352},
      {3, TrackMode::kAudio, data + 150 + 130, 50, 30, uint64_t(data + 130) * 2352},
  };
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t[i].number, want[i].number);
    EXPECT_EQ(t[i].mode, want[i].mode);
    EXPECT_EQ(t[i].start, want[i].start) << i;
    EXPECT_EQ(t[i].length, want[i].length) << i;
    EXPECT_EQ(t[i].pregap, want[i].pregap) << i;
    EXPECT_EQ(t[i].fileOffset, want[i].offset) << i;
    EXPECT_EQ(t[i].sectorSize, 2352u);
    EXPECT_EQ(t[i].file, 0);
  }
  EXPECT_EQ(disc->End(), data + 150 + 130 + 50);

  std::vector<uint8_t> frame(2352 * 2);
  ASSERT_TRUE(disc->ReadAudio(t[1].start - 1, 2, frame, error)) << error;
  EXPECT_EQ(AudioTag(frame.data()), 0);  // the PREGAP is silence
  EXPECT_EQ(AudioTag(frame.data() + 2352), 20000);
  ASSERT_TRUE(disc->ReadAudio(t[2].start - 30, 1, frame, error)) << error;
  EXPECT_EQ(AudioTag(frame.data()), 30000);  // INDEX 00: in the file
  ASSERT_TRUE(disc->ReadAudio(t[2].start + 49, 1, frame, error)) << error;
  EXPECT_EQ(AudioTag(frame.data()), 30079);
  EXPECT_FALSE(disc->ReadAudio(t[2].start + 50, 1, frame, error));
  EXPECT_NE(error.find("no sector at LBA"), std::string::npos) << error;
  EXPECT_FALSE(disc->ReadAudio(5, 1, frame, error));
  EXPECT_NE(error.find("lies in data track 1"), std::string::npos) << error;
  EXPECT_FALSE(disc->ReadData(t[1].start, 1, frame, error));
  EXPECT_NE(error.find("lies in audio track 2"), std::string::npos) << error;
}

// Tracks in files of their own: WAVE, AIFF, MP3 (measured by the media layer, or not), big-endian
// raw audio, with PREGAP and POSTGAP silence between them.
TEST(CueSheet, SoundFilesOfEveryKind) {
  TempDir dir;
  WriteFile(dir / "data.iso", std::vector<uint8_t>(20 * 2048, 0));
  WriteFile(dir / "02.wav", Wave(AudioSectors(30, 2)));
  WriteFile(dir / "03.aif", Aiff(AudioSectors(25, 3)));
  WriteFile(dir / "04.mp3", Bytes("ID3 not really an mp3"));
  std::vector<uint8_t> motorola = AudioSectors(10, 5);
  for (size_t i = 0; i + 1 < motorola.size(); i += 2) std::swap(motorola[i], motorola[i + 1]);
  WriteFile(dir / "05.raw", motorola);
  const std::string sheet =
      "FILE \"data.iso\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n"
      "FILE \"02.wav\" WAVE\n TRACK 02 AUDIO\n  PREGAP 00:02:00\n  INDEX 01 00:00:00\n"
      "FILE \"03.aif\" AIFF\n TRACK 03 AUDIO\n  INDEX 00 00:00:00\n  INDEX 01 00:00:10\n"
      "  POSTGAP 00:00:05\n"
      "FILE \"04.mp3\" MP3\n TRACK 04 AUDIO\n  INDEX 01 00:00:00\n"
      "FILE \"05.raw\" MOTOROLA\n TRACK 05 AUDIO\n  INDEX 01 00:00:00\n";
  std::string error;
  CueOptions measured;
  measured.soundFrames = [](const DiscFile& f) -> std::optional<int64_t> {
    if (f.name == "04.mp3") return 40;
    return std::nullopt;
  };
  std::unique_ptr<DiscImage> disc = Open(dir / "mixed.cue", sheet, error, measured);
  ASSERT_TRUE(disc) << error;
  const std::vector<DiscTrack>& t = disc->Tracks();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].length, 20);
  EXPECT_EQ(t[0].sectorSize, 2048u);
  EXPECT_EQ(t[1].start, 20 + 150);
  EXPECT_EQ(t[1].length, 30);
  EXPECT_EQ(t[1].fileOffset, 44u);  // after the WAVE header
  EXPECT_EQ(t[2].pregap, 10);
  EXPECT_EQ(t[2].start, 20 + 150 + 30 + 10);
  EXPECT_EQ(t[2].length, 15 + 5);  // the POSTGAP belongs to the track
  EXPECT_EQ(t[2].format, SectorFormat::kRawBigEndian);
  EXPECT_EQ(t[3].start, t[2].start + 20);
  EXPECT_EQ(t[3].length, 40);
  EXPECT_EQ(t[3].format, SectorFormat::kDecodedElsewhere);
  EXPECT_EQ(t[3].audioFrame, 0);
  EXPECT_EQ(disc->Files()[t[3].file].file->Path(), dir / "04.mp3");
  EXPECT_EQ(t[4].start, t[3].start + 40);
  EXPECT_EQ(t[4].length, 10);

  std::vector<uint8_t> frame(2352);
  ASSERT_TRUE(disc->ReadAudio(t[1].start + 7, 1, frame, error)) << error;
  EXPECT_EQ(AudioTag(frame.data()), 20007);
  ASSERT_TRUE(disc->ReadAudio(t[2].start, 1, frame, error)) << error;
  EXPECT_EQ(AudioTag(frame.data()), 30010);  // swapped back to little-endian
  EXPECT_EQ(frame[100], static_cast<uint8_t>(100 * 7 + 30010));
  ASSERT_TRUE(disc->ReadAudio(t[2].start + 16, 1, frame, error)) << error;
  EXPECT_EQ(AudioTag(frame.data()), 0);  // POSTGAP
  ASSERT_TRUE(disc->ReadAudio(t[4].start + 9, 1, frame, error)) << error;
  EXPECT_EQ(AudioTag(frame.data()), 50009);
  EXPECT_FALSE(disc->ReadAudio(t[3].start, 1, frame, error));
  EXPECT_NE(error.find("04.mp3, which is compressed"), std::string::npos) << error;

  // Unmeasured, the MP3's track has no known length and the next track follows at once.
  disc = Open(dir / "mixed.cue", sheet, error);
  ASSERT_TRUE(disc) << error;
  EXPECT_FALSE(disc->Tracks()[3].lengthKnown);
  EXPECT_EQ(disc->Tracks()[3].length, 0);
  EXPECT_EQ(disc->Tracks()[4].start, disc->Tracks()[3].start);
  EXPECT_TRUE(disc->Tracks()[4].lengthKnown);
}

// A WAVE of another rate is decoded elsewhere; a data track cannot live in a sound file.
TEST(CueSheet, SoundFilesThatAreNotCdAudio) {
  TempDir dir;
  WriteFile(dir / "mono.wav", Wave(AudioSectors(4, 1), 1, 22050));
  std::string error;
  std::unique_ptr<DiscImage> disc =
      Open(dir / "a.cue", "FILE mono.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", error);
  ASSERT_TRUE(disc) << error;
  EXPECT_EQ(disc->Tracks()[0].format, SectorFormat::kDecodedElsewhere);
  EXPECT_FALSE(
      Open(dir / "b.cue", "FILE mono.wav WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", error));
  EXPECT_NE(error.find("data track 1 cannot be kept in a WAVE file"), std::string::npos) << error;
}

// The pregap of track 2 at the end of track 1's file, as some rippers write it.
TEST(CueSheet, ATrackRunsFromOneFileIntoTheNext) {
  TempDir dir;
  WriteFile(dir / "01.bin", AudioSectors(100, 1));
  WriteFile(dir / "02.bin", AudioSectors(60, 2));
  std::string error;
  std::unique_ptr<DiscImage> disc =
      Open(dir / "a.cue",
           "FILE \"01.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
           "INDEX 00 00:01:00\nFILE \"02.bin\" BINARY\nINDEX 01 00:00:00\n",
           error);
  ASSERT_TRUE(disc) << error;
  const std::vector<DiscTrack>& t = disc->Tracks();
  EXPECT_EQ(t[0].length, 75);
  EXPECT_EQ(t[1].pregap, 25);
  EXPECT_EQ(t[1].start, 100);
  EXPECT_EQ(t[1].length, 60);
  EXPECT_EQ(t[1].file, 1);
  std::vector<uint8_t> frames(2352 * 2);
  ASSERT_TRUE(disc->ReadAudio(99, 2, frames, error)) << error;
  EXPECT_EQ(AudioTag(frames.data()), 10099);
  EXPECT_EQ(AudioTag(frames.data() + 2352), 20000);
}

TEST(CueSheet, ReferencedFilesAreLookedUpBesideTheSheet) {
  TempDir dir;
  WriteFile(dir / "My Game.bin", std::vector<uint8_t>(2352 * 20, 0));
  WriteFile(dir / "sub" / "Track.BIN", AudioSectors(5, 2));
  const char* names[] = {"\"my game.bin\"", "MY GAME.BIN", "\"C:\\Rips\\My Game.bin\"",
                         "\"../elsewhere/my game.bin\"", "\"/my game.bin\""};
  std::string error;
  for (const char* name : names) {
    EXPECT_TRUE(Open(
        dir / "a.cue",
        std::string("FILE ") + name + " BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", error))
        << name << ": " << error;
  }
  EXPECT_TRUE(Open(dir / "a.cue",
                   "FILE \"SUB\\track.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", error))
      << error;
  // A missing file names itself and the sheet's line.
  EXPECT_FALSE(Open(dir / "a.cue",
                    "REM\nFILE \"missing.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
                    error));
  EXPECT_NE(error.find("a.cue line 2: missing.bin is not beside a.cue"), std::string::npos)
      << error;
}

TEST(CueSheet, ACutBinIsReportedAtTheTrackThatFallsOff) {
  TempDir dir;
  WriteFile(dir / "cut.bin", std::vector<uint8_t>(2352 * 50 + 1000, 0));
  std::string error;
  EXPECT_FALSE(Open(dir / "a.cue",
                    "FILE cut.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
                    "TRACK 02 AUDIO\nINDEX 01 00:01:00\n",
                    error));
  EXPECT_NE(error.find("a.cue line 5: track 2's INDEX 01 00:01:00 lies past the end of cut.bin"),
            std::string::npos)
      << error;
  // The half sector at the end is no sector.
  std::unique_ptr<DiscImage> disc =
      Open(dir / "b.cue", "FILE cut.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", error);
  ASSERT_TRUE(disc) << error;
  EXPECT_EQ(disc->Tracks()[0].length, 50);
}

}  // namespace
}  // namespace twd3
