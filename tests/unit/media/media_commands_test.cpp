#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/music.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;
using test::GameRun;

// The fade: 255 steps of (step + 1) ms on the clock, both channels scaled, the volume restored.
TEST(MediaCommands, CdFadeStepsTheVolumeDownAndRestoresIt) {
  GameRun run({{"0.txt", "*START\nFADEON 10\nMEDIA CD\nCD 2\nCLICK\nSTOP\nCLICK\n"},
               {"track02.ogg", "x"},
               {"track03.ogg", "x"}});
  HeadlessMedia& media = run.Host().HeadlessDevice();
  media.SetCdVolume(0x8000FFFFu);  // left full, right half
  run.Advance(100);
  ASSERT_EQ(media.VolumeChanges().size(), 1u);  // the first start found the drive stopped
  run.Click();
  run.Advance(100);
  const uint64_t fadeEnd = run.Host().Now();
  const auto& steps = media.VolumeChanges();
  ASSERT_EQ(steps.size(), 1u + 255u + 1u);
  EXPECT_EQ(steps[1], 0x8000FFFFu);  // the first step sets the full volume
  EXPECT_EQ(steps[2], (0x8000u * 254 / 255) << 16 | 0xFFFFu * 254 / 255);
  EXPECT_EQ(steps[255], 0x00800101u);    // the last: 1/255 of it
  EXPECT_EQ(steps.back(), 0x8000FFFFu);  // and back as it was
  EXPECT_EQ(media.CdVolume(), 0x8000FFFFu);
  EXPECT_EQ(fadeEnd, 200u + 255u * 11u);
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
}

TEST(MediaCommands, ANegativeFadeStepDoesNotWait) {
  GameRun run(
      {{"0.txt", "*START\nFADEON -5\nMEDIA CD\nCD 2\nSTOP\nCLICK\n"}, {"track02.ogg", "x"}});
  run.Advance(100);
  EXPECT_EQ(run.Host().HeadlessDevice().VolumeChanges().size(), 256u);
  EXPECT_EQ(run.Host().Now(), 100u);
}

// The copy the sequencer plays lives in the private temporary folder from start to stop.
TEST(MediaCommands, MidiPlaysFromATemporaryCopyDeletedAtStopAndExit) {
  GameRun run({{"0.txt",
                "*START\nMEDIA MIDI\nMIDI \"SONG.MID\"\nCLICK\nSTOP\nMIDI \"SONG.MID\"\n"
                "CLICK\n"},
               {"song.mid", "MThd-song"}});
  run.Advance(100);
  const fs::path copy = run.Engine().folder.TempDir() / kMidiCopyName;
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(run.ReadRaw("song.mid"), "MThd-song");
  std::ifstream in(copy);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "MThd-song");
  EXPECT_EQ(run.Engine().media.midiFileName, "SONG.MID");
  run.Click();
  run.Advance(100);
  EXPECT_TRUE(fs::exists(copy));  // stopped, then started again
  run.Engine().media.currentMedium = 0;
  StopMidi(run.Engine());
  EXPECT_FALSE(fs::exists(copy));
  std::error_code error;
  ASSERT_TRUE(run.Engine().folder.CopyToTemp("song.mid", kMidiCopyName, kMaxMidiBytes, error));
  run.App().ExitInstance();
  EXPECT_FALSE(fs::exists(copy));
}

// The size decides before anything is copied: a huge (here sparse) MIDI file would otherwise fill
// the temporary folder. It is named and plays nothing; a file at the cap is copied whole.
TEST(MediaCommands, AMidiFileBeyondTheCapIsNotCopied) {
  GameRun run({{"0.txt", "*START\nMEDIA MIDI\nMIDI \"BIG.MID\"\nCLICK\nMIDI \"FULL.MID\"\nCLICK\n"},
               {"BIG.MID", ""},
               {"FULL.MID", ""}},
              false);
  ASSERT_EQ(truncate((run.Dir() / "BIG.MID").c_str(), off_t{1} << 30), 0);
  ASSERT_EQ(truncate((run.Dir() / "FULL.MID").c_str(), kMaxMidiBytes), 0);
  ASSERT_TRUE(run.Start());
  run.Advance(100);
  const fs::path copy = run.Engine().folder.TempDir() / kMidiCopyName;
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(run.Warnings(),
            "twd3: the MIDI file BIG.MID does not play: it is larger than 16 MB (1073741824 bytes)\n");
  run.Click();
  run.Advance(100);
  std::error_code error;
  EXPECT_EQ(fs::file_size(copy, error), kMaxMidiBytes);
}

// A crashed run's folder (marker, free lock) goes; a live run's folder and foreign folders stay.
TEST(MediaCommands, StaleTemporaryFoldersAreRemovedAtStart) {
  const fs::path base = fs::temp_directory_path();
  std::string stalePattern = (base / "twd3-XXXXXX").string();
  const fs::path stale = mkdtemp(stalePattern.data());
  std::ofstream(stale / ".twd3-temp").flush();
  std::ofstream(stale / kMidiCopyName) << "old";
  std::string foreignPattern = (base / "twd3-XXXXXX").string();
  const fs::path foreign = mkdtemp(foreignPattern.data());
  GameFolder live(base);
  const fs::path liveTemp = live.TempDir();
  ASSERT_TRUE(fs::exists(liveTemp / ".twd3-temp"));

  GameFolder::RemoveStaleTempFolders();
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(fs::exists(liveTemp));
  fs::remove_all(foreign);
}

// What the commands record, whatever plays.
TEST(MediaCommands, RecordTheMediaState) {
  GameRun run({{"0.txt",
                "*START\nCD 5\nMIDI \"A.MID\"\nMEDIA CD\nCD 3\nMEDIA MIDI\nMIDI \"A.MID\"\n"
                "LOOP MAYBE\nLOOP OFF\nFADEON 30\nFADEOFF\nBGWAVE \"B.WAV\"\nCLICK\nSTOP\nCLICK\n"
                "!C7\nMEDIA CD\n!C7\nWAVE \"B.WAV\"\nCLICK\n!S\nCLICK\nMEDIA BOGUS\n"},
               {"b.wav", "RIFF-b"}});
  MediaState& m = run.Engine().media;
  run.Advance(100);
  EXPECT_EQ(m.mediaMode, 2);
  EXPECT_EQ(m.currentMedium, 2);  // the MIDI file started last
  EXPECT_EQ(m.cdTrack, 3);
  EXPECT_EQ(m.cdLoopTrack, 3);
  EXPECT_EQ(m.midiFileName, "A.MID");
  EXPECT_EQ(m.loopMusic, 0);
  EXPECT_EQ(m.fadeOutOn, 0);
  EXPECT_EQ(m.fadeStepMs, 30);
  EXPECT_EQ(m.bgWaveName, "B.WAV");
  EXPECT_EQ(std::string(m.waveSound.begin(), m.waveSound.end()), "RIFF-b");
  run.Click();
  run.Advance(100);  // STOP keeps the track numbers
  EXPECT_EQ(m.currentMedium, 0);
  EXPECT_EQ(m.cdTrack, 3);
  EXPECT_EQ(m.midiFileName, "");
  EXPECT_EQ(m.bgWaveName, "none");
  run.Click();
  run.Advance(100);  // !C only in CD mode
  EXPECT_EQ(m.cdTrack, 7);
  EXPECT_EQ(m.currentMedium, 1);
  run.Click();
  run.Advance(100);  // !S forgets the track, not the loop track
  EXPECT_EQ(m.cdTrack, 0);
  EXPECT_EQ(m.cdLoopTrack, 7);
  EXPECT_EQ(m.currentMedium, 0);
  run.Click();
  run.Advance(100);
  EXPECT_NE(run.Output().find("命令MEDIAへのパラメータが間違っています"), std::string::npos);
  EXPECT_TRUE(run.Engine().Failed());
}

// A wave file that cannot be read, or is too large, leaves the sound held before.
TEST(MediaCommands, AnUnreadableWaveKeepsTheOneHeld) {
  GameRun run({{"0.txt", "*START\nWAVE \"A.WAV\"\nWAVE \"BIG.WAV\"\nWAVE \"NONE.WAV\"\nCLICK\n"},
               {"a.wav", "RIFF-a"},
               {"big.wav", ""}});
  fs::resize_file(run.Dir() / "big.wav", kMaxWaveBytes + 1);
  run.Advance(100);
  const auto& held = run.Engine().media.waveSound;
  EXPECT_EQ(std::string(held.begin(), held.end()), "RIFF-a");
}

// Sounds that cannot play are named on standard error, each once: a wave or MIDI file beyond its
// size (not even read, nor copied), and a wave whose header says a format no player takes.
TEST(MediaCommands, ASoundThatCannotPlayIsNamedOnce) {
  GameRun run({{"0.txt",
                "*START\nMEDIA MIDI\nWAVE \"BIG.WAV\"\nBGWAVE \"BIG.WAV\"\nMIDI \"HUGE.MID\"\n"
                "MIDI \"HUGE.MID\"\nWAVE \"ODD.WAV\"\n!W\"ODD.WAV\"\nCLICK\n"},
               {"BIG.WAV", ""},
               {"HUGE.MID", ""}},
              false);
  fs::resize_file(run.Dir() / "BIG.WAV", kMaxWaveBytes + 1);
  fs::resize_file(run.Dir() / "HUGE.MID", kMaxMidiBytes + 1);
  // A RIFF WAVE header of format 0x0161, one channel at 22050 Hz, and four bytes of data.
  const uint8_t header[] = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W',  'A',  'V', 'E',
                            'f',  'm',  't', ' ', 16,   0,    0, 0, 0x61, 0x01, 1,   0,
                            0x22, 0x56, 0,   0,   0x44, 0xAC, 0, 0, 2,    0,    16,  0,
                            'd',  'a',  't', 'a', 4,    0,    0, 0, 0,    0,    0,   0};
  const std::string odd(reinterpret_cast<const char*>(header), sizeof header);
  run.WriteRaw("ODD.WAV", odd);
  run.Start();
  run.Advance(100);
  EXPECT_EQ(run.Warnings(),
            "twd3: the sound BIG.WAV does not play: it is larger than 64 MB (67108865 bytes)\n"
            "twd3: the MIDI file HUGE.MID does not play: it is larger than 16 MB (16777217 "
            "bytes)\n"
            "twd3: the sound ODD.WAV does not play: its sound is in Windows Media Audio (format "
            "0x0161), not PCM, ADPCM, GSM 6.10, TrueSpeech or MPEG audio\n");
  EXPECT_FALSE(fs::exists(run.Engine().folder.TempDir() / kMidiCopyName));
  EXPECT_EQ(run.State(), ExecState::CommandClickWait);
}

}  // namespace
}  // namespace twd3
