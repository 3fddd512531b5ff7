#include "platform/common/media_control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/common/cd_tracks.h"
#include "platform/headless/headless_media.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

// Every string the engine sends, and a few near misses.
TEST(MediaControl, ParsesTheCommandStrings) {
  struct Case {
    const char* text;
    MediaVerb verb;
    const char* name;
    std::optional<int64_t> from, to;
    bool notify;
  };
  const Case cases[] = {
      {"open cdaudio shareable", MediaVerb::kOpen, "cdaudio", {}, {}, false},
      {"set cdaudio time format tmsf", MediaVerb::kSet, "cdaudio", {}, {}, false},
      {"seek cdaudio to 3", MediaVerb::kSeek, "cdaudio", {}, 3, false},
      {"play cdaudio notify to 4", MediaVerb::kPlay, "cdaudio", {}, 4, true},
      {"play cdaudio notify", MediaVerb::kPlay, "cdaudio", {}, {}, true},
      {"play cdaudio notify to -2147483648", MediaVerb::kPlay, "cdaudio", {}, -2147483648LL, true},
      {"status cdaudio mode", MediaVerb::kStatus, "cdaudio", {}, {}, false},
      {"stop cdaudio", MediaVerb::kStop, "cdaudio", {}, {}, false},
      {"close cdaudio", MediaVerb::kClose, "cdaudio", {}, {}, false},
      {"play midifile notify from 0", MediaVerb::kPlay, "midifile", 0, {}, true},
      {"play midifile from 0 notify", MediaVerb::kPlay, "midifile", 0, {}, true},
      {"status midifile mode", MediaVerb::kStatus, "midifile", {}, {}, false},
      {"set myavi audio on video on", MediaVerb::kSet, "myavi", {}, {}, false},
      {"put myavi destination at 0 0 640 480", MediaVerb::kPut, "myavi", {}, {}, false},
      {"window myavi handle 4294967295", MediaVerb::kWindow, "myavi", {}, {}, false},
      {"play myavi from 0", MediaVerb::kPlay, "myavi", 0, {}, false},
      {"PLAY  CDAUDIO   to 2:00:00:00", MediaVerb::kPlay, "cdaudio", {}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = ParseMediaCommand(c.text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->verb, c.verb);
    EXPECT_EQ(parsed->name, c.name);
    EXPECT_EQ(parsed->from, c.from);
    EXPECT_EQ(parsed->to, c.to);
    EXPECT_EQ(parsed->notify, c.notify);
  }
  for (const char* bad :
       {"", "play", "fly cdaudio", "seek cdaudio", "seek cdaudio to", "play cdaudio to x",
        "status cdaudio", "set myavi audio maybe", "put myavi destination at 0 0 640",
        "window myavi handle -1", "play cdaudio to 1234567890123456789", "open shareable"}) {
    EXPECT_FALSE(ParseMediaCommand(bad)) << bad;
  }
}

TEST(MediaControl, ParsesOpenFromItsEnd) {
  // The copy path may hold blanks: the flags and keyword pairs are read from the end.
  auto midi = ParseMediaCommand("open /tmp/a b\\twd3mdtm.mid type sequencer alias midifile");
  ASSERT_TRUE(midi);
  EXPECT_EQ(midi->element, "/tmp/a b\\twd3mdtm.mid");
  EXPECT_EQ(midi->type, "sequencer");
  EXPECT_EQ(midi->name, "midifile");
  EXPECT_EQ(KindOfOpen(*midi), MediaKind::kSequencer);

  auto cd = ParseMediaCommand("open cdaudio shareable");
  ASSERT_TRUE(cd);
  EXPECT_TRUE(cd->shareable);
  EXPECT_EQ(cd->name, "cdaudio");
  EXPECT_EQ(KindOfOpen(*cd), MediaKind::kCdAudio);

  auto movie = ParseMediaCommand("open \"C:\\GAME\\OP.AVI\" type avivideo alias myavi");
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->element, "C:\\GAME\\OP.AVI");
  EXPECT_EQ(KindOfOpen(*movie), MediaKind::kVideo);

  auto avi = ParseMediaCommand("put myavi destination at 0 0 640 480");
  ASSERT_TRUE(avi && avi->destination);
  EXPECT_EQ((*avi->destination)[2], 640);
}

TEST(MediaControl, FilePathsStayWhereTheyAreNamed) {
  EXPECT_EQ(MediaFilePath("/game\\movie\\op.avi"), fs::path("/game/movie/op.avi"));
  EXPECT_FALSE(MediaFilePath("/game\\..\\secret.avi"));
  EXPECT_FALSE(MediaFilePath(""));
}

TEST(CdTracks, ReadsTheUsualNamings) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"track02.ogg", 2},   {"track2.ogg", 2},   {"track_02.ogg", 2}, {"02.ogg", 2},
      {"TRACK12.FLAC", 12}, {"Track 03.mp3", 3}, {"track-4.wav", 4},  {"99.Wav", 99},
      {"track01.ogg", 1},   {"2.wav", {}},       {"track.ogg", {}},   {"track02.txt", {}},
      {"track102.ogg", {}}, {"se02.ogg", {}},    {"track_.ogg", {}},  {"track02", {}},
      {"00.ogg", {}},
  };
  for (const auto& [name, track] : cases) EXPECT_EQ(CdTrackNumber(name), track) << name;
}

class TrackFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "twd3-cd-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(root_); }
  void Touch(const std::string& name) {
    fs::create_directories((root_ / name).parent_path());
    std::ofstream(root_ / name) << "x";
  }
  fs::path root_;
};

TEST_F(TrackFolder, FindsTheDiscInTheFolderAndItsSubfolders) {
  EXPECT_FALSE(FindCdTracks(root_).Present());
  Touch("track01.ogg");  // the data track alone is no music
  EXPECT_FALSE(FindCdTracks(root_).Present());
  Touch("Track02.OGG");
  Touch("cd/03.flac");
  Touch("MUSIC/track_05.mp3");
  Touch("other/track09.ogg");  // only cd/ and music/ are looked into
  const CdDisc disc = FindCdTracks(root_);
  EXPECT_EQ(disc.lastTrack, 5);
  EXPECT_EQ(disc.tracks.size(), 3u);
  EXPECT_EQ(disc.tracks.at(3), root_ / "cd/03.flac");
}

TEST_F(TrackFolder, PrefersTheFolderItselfThenTheEarlierNaming) {
  Touch("music/track02.ogg");
  Touch("02.wav");
  Touch("track2.flac");
  Touch("track02.mp3");
  EXPECT_EQ(FindCdTracks(root_).tracks.at(2), root_ / "track02.mp3");
}

// The headless device: replies of a disc of two audio tracks, and of a folder without one.
TEST_F(TrackFolder, HeadlessDeviceAnswersAsADisc) {
  Touch("track02.ogg");
  Touch("track03.ogg");
  char* errors = nullptr;
  size_t errorsSize = 0;
  FILE* err = open_memstream(&errors, &errorsSize);
  {
    HeadlessMedia media(nullptr, root_, err);
    auto send = [&](const std::string& text) { return media.SendMedia(text); };
    EXPECT_EQ(send("status cdaudio mode").text, "stopped");  // a closed drive with a disc
    EXPECT_EQ(send("open cdaudio shareable").error, 0u);
    EXPECT_EQ(send("seek cdaudio to 2").error, 0u);
    EXPECT_EQ(send("play cdaudio notify to 3").error, 0u);
    EXPECT_EQ(send("status cdaudio mode").text, "playing");
    media.EndMedia("cdaudio");
    EXPECT_EQ(send("status cdaudio mode").text, "stopped");
    EXPECT_EQ(send("seek cdaudio to 3").error, 0u);
    EXPECT_NE(send("play cdaudio notify to 4").error, 0u);  // past the last track
    EXPECT_EQ(send("play cdaudio notify").error, 0u);
    EXPECT_EQ(send("status cdaudio mode").text, "playing");
    EXPECT_EQ(send("stop cdaudio").error, 0u);
    EXPECT_EQ(send("status cdaudio mode").text, "stopped");
    EXPECT_NE(send("open cdaudio shareable").error, 0u);  // open already
    EXPECT_EQ(send("close cdaudio").error, 0u);
    EXPECT_NE(send("seek cdaudio to 9").error, 0u);  // closed
    EXPECT_NE(
        send("open " + (root_ / "none.mid").string() + " type sequencer alias midifile").error, 0u);
    EXPECT_EQ(send("status midifile mode").text, "");  // never opened: the reply stays blank
  }
  {
    fs::remove(root_ / "track02.ogg");
    fs::remove(root_ / "track03.ogg");
    HeadlessMedia media(nullptr, root_, err);
    EXPECT_NE(media.SendMedia("open cdaudio shareable").error, 0u);
    EXPECT_NE(media.SendMedia("play cdaudio notify").error, 0u);
    EXPECT_EQ(media.SendMedia("status cdaudio mode").text, "");
    EXPECT_NE(media.SendMedia("open cdaudio shareable").error, 0u);
  }
  std::fclose(err);
  const std::string told(errors, errorsSize);
  std::free(errors);
  // Said once, naming the files looked for.
  EXPECT_EQ(told.find("track02.ogg"), told.rfind("track02.ogg"));
  EXPECT_NE(told.find("track02.ogg, track2.ogg, track_02.ogg and 02.ogg"), std::string::npos);
}

}  // namespace
}  // namespace twd3
