// The window's media devices on SDL's disk audio driver: what they play is read back as samples.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "media/media_fixtures.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/movie_player.h"
#include "platform/sdl/players/movie_decoder.h"
#include "platform/sdl/players/wave_sound.h"
#include "platform/sdl/sdl_media.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

class MediaDevices : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("twd3-media-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir_ / "heard.raw").c_str(), 1);
    media_ = std::make_unique<SdlMedia>(dir_, [this](const std::string& text) {
      told_ += text + "\n";
    });
    media_->AttachScreen(frame_, [this](const Rect&) { ++shows_; });
  }
  void TearDown() override {
    media_.reset();
    fs::remove_all(dir_);
  }

  MediaReply Send(const std::string& text) { return media_->SendMedia(text); }

  // Lets playback run for `ms`, serving the devices as the window's loop does.
  void Run(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      media_->Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Serves the devices until "status NAME mode" answers stopped; the time it took, in ms.
  int RunUntilStopped(const std::string& name, int limitMs) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      media_->Service();
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
      if (Send("status " + name + " mode").text == "stopped" || ms > limitMs) {
        return static_cast<int>(ms);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Everything the sound card was given, once the device is closed.
  std::vector<int16_t> Heard() {
    media_->Shutdown();
    std::ifstream in(dir_ / "heard.raw", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  static int Peak(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
  }

  fs::path dir_;
  std::string told_;
  ClientFrame frame_;
  int shows_ = 0;
  std::unique_ptr<SdlMedia> media_;
};

TEST_F(MediaDevices, AWaveSoundIsHeard) {
  media_->PlayWave(MakeWave(0.2, 440, 12000), false);
  Run(300);
  EXPECT_GT(Peak(Heard()), 6000);
}

// Without a sound card the player is told once, in our words: libasound's lines about each step
// of its search stay off standard error. A configuration that defines no device makes ALSA fail
// whatever the machine has.
TEST(AudioOutput, NoSoundCardIsToldInOneLineOfOurOwn) {
  const fs::path config =
      fs::temp_directory_path() / ("twd3-alsa-" + std::to_string(getpid()) + ".conf");
  std::ofstream(config) << "# no devices\n";
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  std::string told;
  testing::internal::CaptureStderr();
  {
    AudioOutput audio([&told](const std::string& text) { told += text + "\n"; });
    audio.Ready();
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  unsetenv("ALSA_CONFIG_PATH");
  unsetenv("SDL_AUDIODRIVER");
  fs::remove(config);
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(told.starts_with("twd3: no audio device (")) << told;
  EXPECT_TRUE(told.ends_with("); playing on without sound\n")) << told;
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
}

TEST(WaveSound, ConvertsToTheOutputAndRefusesDamagedOrHugeFiles) {
  const std::vector<uint8_t> wave = MakeWave(0.1, 440, 12000, 22050, 1);
  auto good = ConvertWave(wave, 44100, 2, 1 << 20);
  ASSERT_TRUE(good);
  EXPECT_EQ(good->size(), 2205u * 2 * 2 * 2);  // twice the rate, twice the channels

  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    auto w = wave;
    std::copy(bytes.begin(), bytes.end(), w.begin() + static_cast<ptrdiff_t>(at));
    return w;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint64_t max = 1 << 20;
  };
  const Case cases[] = {
      {"empty", {}},
      {"only RIFF", {'R', 'I', 'F', 'F'}},
      {"cut inside the format", std::vector<uint8_t>(wave.begin(), wave.begin() + 30)},
      {"a MIDI file", MakeMidi({{60, 1}})},
      {"an absurd rate", patched(24, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"no channels", patched(22, {0, 0})},
      {"an unknown encoding", patched(20, {0x34, 0x12})},
      {"too long once converted", wave, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ConvertWave(c.bytes, 44100, 2, c.max)) << c.what;
  }
  // Data said to run past the end of the file: whatever is there plays, nothing more.
  auto longData = patched(40, {0xFF, 0xFF, 0xFF, 0x7F});
  if (auto got = ConvertWave(longData, 44100, 2, 1 << 20)) {
    EXPECT_LE(got->size(), good->size());
  }
}

TEST_F(MediaDevices, ALoopingWaveGoesOnUntilANewSoundEndsIt) {
  media_->PlayWave(MakeWave(0.05, 440, 12000), true);
  Run(300);
  media_->PlayWave(MakeWave(0.05, 440, 0), false);  // silence ends the loop
  Run(200);
  const auto heard = Heard();
  const size_t perMs = AudioOutput::kRate * AudioOutput::kChannels / 1000;
  ASSERT_GT(heard.size(), 450 * perMs);
  // Still sounding well after its 50 ms, and silent at the end.
  EXPECT_GT(Peak({heard.begin() + 150 * perMs, heard.begin() + 250 * perMs}), 6000);
  EXPECT_EQ(Peak({heard.end() - 100 * perMs, heard.end()}), 0);
}

TEST_F(MediaDevices, CdTracksPlayInOrderAndStopAtTheStartOfTrackTo) {
  fs::create_directories(dir_ / "music");
  WriteFile(dir_ / "music" / "Track02.wav", MakeWave(0.15, 440, 4000));
  WriteFile(dir_ / "music" / "track03.wav", MakeWave(0.15, 440, 8000));
  WriteFile(dir_ / "music" / "track04.wav", MakeWave(0.15, 440, 16000));
  EXPECT_EQ(Send("open cdaudio shareable").error, 0u);
  EXPECT_EQ(Send("set cdaudio time format tmsf").error, 0u);
  EXPECT_EQ(Send("seek cdaudio to 2").error, 0u);
  EXPECT_EQ(Send("play cdaudio notify to 4").error, 0u);
  EXPECT_EQ(Send("status cdaudio mode").text, "playing");
  EXPECT_LT(RunUntilStopped("cdaudio", 5000), 5000);
  Run(100);
  const int peak = Peak(Heard());
  EXPECT_GT(peak, 6000);   // track 3 was heard
  EXPECT_LT(peak, 12000);  // track 4 never was
  EXPECT_EQ(told_, "");
}

TEST_F(MediaDevices, TheCdVolumeScalesTheTrack) {
  WriteFile(dir_ / "02.wav", MakeWave(5.0, 440, 16000));
  const uint32_t full = media_->CdVolume();
  media_->SetCdVolume(0x20002000);  // an eighth
  Send("open cdaudio shareable");
  Send("seek cdaudio to 2");
  EXPECT_NE(Send("play cdaudio notify to 3").error, 0u);  // past the last track
  EXPECT_EQ(Send("play cdaudio notify").error, 0u);
  // What the sound card was given so far is quiet; what it gets after the volume is back, loud.
  const size_t perMs = AudioOutput::kRate * AudioOutput::kChannels / 1000;
  auto written = [&] {
    std::error_code ec;
    return static_cast<size_t>(fs::file_size(dir_ / "heard.raw", ec)) / 2;
  };
  for (int i = 0; i < 250 && written() < 200 * perMs; ++i) Run(20);
  const size_t quietEnd = written();
  media_->SetCdVolume(full);
  for (int i = 0; i < 250 && written() < quietEnd + 300 * perMs; ++i) Run(20);
  const auto heard = Heard();
  ASSERT_GT(heard.size(), quietEnd + 200 * perMs);
  const int quiet = Peak({heard.begin(), heard.begin() + static_cast<ptrdiff_t>(quietEnd)});
  EXPECT_GT(quiet, 1000);
  EXPECT_LT(quiet, 4000);
  const auto loudStart = heard.begin() + static_cast<ptrdiff_t>(quietEnd + 100 * perMs);
  EXPECT_GT(Peak({loudStart, heard.end()}), 12000);
}

TEST_F(MediaDevices, AGameWithoutTrackFilesIsToldOnce) {
  EXPECT_NE(Send("open cdaudio shareable").error, 0u);
  EXPECT_NE(Send("open cdaudio shareable").error, 0u);
  EXPECT_EQ(std::count(told_.begin(), told_.end(), '\n'), 1) << told_;
  EXPECT_NE(told_.find("track02.ogg"), std::string::npos);
}

TEST_F(MediaDevices, AMidiFileIsHeardThroughTheSoundfont) {
  if (FindSoundFonts(std::getenv("SDL_SOUNDFONTS")).empty()) {
    GTEST_SKIP() << "no General MIDI soundfont installed (fluid-soundfont-gm or timgm6mb-soundfont)";
  }
  WriteFile(dir_ / "twd3mdtm.mid", MakeMidi({{60, 0.5}, {64, 0.5}}, 0, 240));
  ASSERT_EQ(Send("open " + (dir_ / "twd3mdtm.mid").string() + " type sequencer alias midifile")
                .error,
            0u)
      << told_;
  EXPECT_EQ(Send("play midifile notify from 0").error, 0u);
  EXPECT_LT(RunUntilStopped("midifile", 10000), 10000);
  EXPECT_EQ(Send("play midifile from 0 notify").error, 0u);  // the music loop's replay
  EXPECT_EQ(Send("status midifile mode").text, "playing");
  Send("stop midifile");
  Send("close midifile");
  EXPECT_GT(Peak(Heard()), 1000);
}

// A movie of coloured frames: frame i is red, green or blue by i % 3, with a white square in its
// top left quarter.
void DrawColours(int i, std::vector<uint8_t>& rgb, int width, int height) {
  const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      const bool square = x < width / 2 && y < height / 2;
      for (int c = 0; c < 3; ++c) p[c] = square ? 255 : colours[i % 3][c];
    }
  }
}

fs::path MakeColourMovie(const fs::path& dir, const std::string& name, const std::string& codec,
                         int frames, bool withSound, const std::string& container = "avi") {
  std::string why;
  const fs::path file = dir / name;
  const bool made = MakeMovie(
      file, codec, 320, 240, 15, frames,
      [](int i, std::vector<uint8_t>& rgb) { DrawColours(i, rgb, 320, 240); }, withSound,
      container, &why);
  EXPECT_TRUE(made) << why;
  return file;
}

// Blue, green and red of a client picture pixel, from the top left.
std::array<int, 3> Pixel(const ClientFrame& f, int x, int y) {
  const uint8_t* p = f.Row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

TEST(MovieDecoder, DecodesTheEraCodecsIntoTheWholePicture) {
  const fs::path dir = fs::temp_directory_path() / ("twd3-movie-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const char* codec : {"msvideo1", "cinepak"}) {
    SCOPED_TRACE(codec);
    const fs::path file = MakeColourMovie(dir, std::string(codec) + ".avi", codec, 4, true);
    std::string why;
    auto decoder = MovieDecoder::OpenFile(file, {44100, 2}, &why);
    ASSERT_TRUE(decoder) << why;
    EXPECT_TRUE(decoder->HasSound());
    EXPECT_NEAR(decoder->FrameSeconds(), 1.0 / 15, 1e-6);
    int pictures = 0;
    size_t sound = 0;
    for (;;) {
      const auto got = decoder->Next();
      if (got == MovieDecoder::Output::End) break;
      if (got == MovieDecoder::Output::Sound) {
        sound += decoder->Sound().size();
        continue;
      }
      // Scaled to 640x480: the square covers the top left quarter, the colour the rest.
      const auto& bgr = decoder->Picture();
      ASSERT_EQ(bgr.size(), 640u * 480 * 3);
      auto at = [&](int x, int y) { return &bgr[(static_cast<size_t>(y) * 640 + x) * 3]; };
      EXPECT_NEAR(decoder->PictureTime(), pictures / 15.0, 1e-6);
      const int colour = 2 - pictures % 3;  // red is the last of blue, green, red
      for (auto [x, y] : {std::pair{480, 360}, {620, 20}, {20, 460}}) {
        for (int c = 0; c < 3; ++c) {
          EXPECT_NEAR(at(x, y)[c], c == colour ? 255 : 0, 40) << x << "," << y << " c" << c;
        }
      }
      for (int c = 0; c < 3; ++c) EXPECT_GT(at(160, 120)[c], 200);
      ++pictures;
    }
    EXPECT_EQ(pictures, 4);
    EXPECT_NEAR(static_cast<double>(sound) / 2 / 44100, 4 / 15.0, 0.02);
  }
  fs::remove_all(dir);
}

TEST(MovieDecoder, RefusesOtherContainersAndCodecs) {
  const fs::path dir = fs::temp_directory_path() / ("twd3-movie-refuse-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* name;
    const char* codec;
    const char* container;
    const char* reason;
  };
  for (const Case& c : {Case{"modern.avi", "ffv1", "avi", "ffv1"},
                        Case{"other.avi", "msvideo1", "matroska", "not an AVI"}}) {
    SCOPED_TRACE(c.name);
    const fs::path file = MakeColourMovie(dir, c.name, c.codec, 2, false, c.container);
    std::string why;
    EXPECT_FALSE(MovieDecoder::OpenFile(file, {44100, 2}, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  WriteFile(dir / "sound.avi", MakeWave(0.1, 440, 1000));
  std::string why;
  EXPECT_FALSE(MovieDecoder::OpenFile(dir / "sound.avi", {44100, 2}, &why));
  EXPECT_FALSE(MovieDecoder::OpenFile(dir / "missing.avi", {44100, 2}, &why));
  fs::remove_all(dir);
}

TEST_F(MediaDevices, AMoviePlaysIntoThePictureWithItsSoundAndItsLastFrameStays) {
  MakeColourMovie(dir_, "OP.AVI", "msvideo1", 8, true);
  const std::string open = "open " + dir_.string() + "\\OP.AVI type avivideo alias myavi";
  ASSERT_EQ(Send(open).error, 0u) << told_;
  EXPECT_EQ(Send("set myavi audio on video on").error, 0u);
  EXPECT_EQ(Send("put myavi destination at 0 0 640 480").error, 0u);
  EXPECT_EQ(Send("window myavi handle 1").error, 0u);
  EXPECT_EQ(Send("play myavi from 0").error, 0u);
  EXPECT_LT(RunUntilStopped("myavi", 5000), 5000);
  // Every picture was shown or, when the machine was too busy, skipped; never shown twice.
  ASSERT_NE(media_->Movie(), nullptr);
  EXPECT_EQ(media_->Movie()->Shown() + media_->Movie()->Skipped(), 8);
  EXPECT_EQ(shows_, media_->Movie()->Shown());
  // Frame 7 is green; the square is white.
  EXPECT_NEAR(Pixel(frame_, 500, 400)[1], 255, 40);
  EXPECT_NEAR(Pixel(frame_, 500, 400)[2], 0, 40);
  EXPECT_GT(Pixel(frame_, 100, 100)[0], 200);
  Send("stop myavi");
  Send("close myavi");
  EXPECT_NEAR(Pixel(frame_, 500, 400)[1], 255, 40);
  EXPECT_GT(Peak(Heard()), 4000);
  EXPECT_EQ(told_, "");
}

TEST_F(MediaDevices, ARefusedMovieIsNamedOnceAndPlaysNothing) {
  MakeColourMovie(dir_, "NEW.AVI", "ffv1", 2, false);
  const std::string open = "open " + dir_.string() + "\\NEW.AVI type avivideo alias myavi";
  EXPECT_NE(Send(open).error, 0u);
  EXPECT_NE(Send("play myavi from 0").error, 0u);
  EXPECT_NE(Send(open).error, 0u);
  EXPECT_EQ(std::count(told_.begin(), told_.end(), '\n'), 1) << told_;
  EXPECT_NE(told_.find("NEW.AVI"), std::string::npos) << told_;
  EXPECT_EQ(shows_, 0);
  // A movie outside the game folder is not opened.
  EXPECT_NE(Send("open /etc/hostname type avivideo alias myavi").error, 0u);
}

}  // namespace
}  // namespace twd3
