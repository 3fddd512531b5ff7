// The window's media devices on SDL's disk audio driver: what they play is read back as samples.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "formats/open_disc_image.h"
#include "media/media_fixtures.h"
#include "platform/disc_game.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/movie_player.h"
#include "platform/sdl/player_loader.h"
#include "platform/sdl/players/compressed_wave.h"
#include "platform/sdl/players/midi_synth.h"
#include "platform/sdl/players/movie_decoder.h"
#include "platform/sdl/players/sound_stream.h"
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
  // Serves the devices for `ms`, and while a sound card is open, until it has been given `ms` of
  // sound: on a loaded machine SDL's disk writer falls behind the clock, and what a test hears
  // is counted in samples (up to ten times as long).
  void Run(int ms) {
    const auto now = std::chrono::steady_clock::now();
    const auto end = now + std::chrono::milliseconds(ms);
    const auto ceiling = now + std::chrono::milliseconds(10 * ms);
    const bool sounding = fs::exists(dir_ / "heard.raw");
    const size_t wanted = SamplesWritten() + static_cast<size_t>(ms) * kSamplesPerMs;
    for (;;) {
      const auto t = std::chrono::steady_clock::now();
      if (t >= ceiling || (t >= end && (!sounding || SamplesWritten() >= wanted))) return;
      media_->Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static constexpr size_t kSamplesPerMs = AudioOutput::kRate * AudioOutput::kChannels / 1000;
  size_t SamplesWritten() const {
    std::error_code ec;
    const auto bytes = fs::file_size(dir_ / "heard.raw", ec);
    return ec ? 0 : static_cast<size_t>(bytes) / 2;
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
  auto good = ConvertWave(wave, 44100, 2, 1 << 20, nullptr, DecodeCompressedWave);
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
    EXPECT_FALSE(ConvertWave(c.bytes, 44100, 2, c.max, nullptr, DecodeCompressedWave)) << c.what;
  }
  // Data said to run past the end of the file: whatever is there plays, nothing more.
  auto longData = patched(40, {0xFF, 0xFF, 0xFF, 0x7F});
  if (auto got = ConvertWave(longData, 44100, 2, 1 << 20, nullptr, DecodeCompressedWave)) {
    EXPECT_LE(got->size(), good->size());
  }
}

TEST(WaveSound, TheErasCompressedWavesPlay) {
  struct Case {
    const char* encoder;
    int rate;
  };
  for (const Case& c : {Case{"libgsm_ms", 8000}, Case{"libmp3lame", 22050},
                        Case{"adpcm_ima_wav", 22050}, Case{"adpcm_ms", 11025}}) {
    SCOPED_TRACE(c.encoder);
    const std::vector<uint8_t> wave = MakeEncodedWave(c.encoder, 0.5, 440, 12000, c.rate);
    ASSERT_FALSE(wave.empty());
    std::string why;
    const auto samples = ConvertWave(wave, 44100, 2, 1 << 24, &why, DecodeCompressedWave);
    ASSERT_TRUE(samples) << why;
    // Half a second at 44100 Hz in stereo, give or take an encoder's padding; and as loud.
    EXPECT_NEAR(static_cast<double>(samples->size()) / 4, 22050, 4500);
    int peak = 0;
    for (size_t i = 0; i + 1 < samples->size(); i += 2) {
      int16_t v;
      std::memcpy(&v, samples->data() + i, 2);
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(peak, 6000);
  }
}

TEST_F(MediaDevices, ASoundThatDoesNotPlayIsNamedOnce) {
  std::vector<uint8_t> odd = MakeWave(0.1, 440, 12000);
  odd[20] = 0x34;  // format 0x1234
  odd[21] = 0x12;
  std::vector<uint8_t> wma = odd;
  wma[20] = 0x61;  // Windows Media Audio
  wma[21] = 0x01;
  media_->PlayWave(odd, false, "se\\odd.wav");
  media_->PlayWave(odd, true, "se\\odd.wav");
  media_->PlayWave(wma, false, "wma.wav");
  media_->PlayWave({'R', 'I', 'F', 'F'}, false, "cut.wav");
  media_->PlayWave(MakeWave(0.1, 440, 12000), false, "good.wav");
  EXPECT_EQ(told_,
            "twd3: the sound se\\odd.wav does not play: its sound is in format 0x1234, not PCM, "
            "ADPCM, GSM 6.10, TrueSpeech or MPEG audio\n"
            "twd3: the sound wma.wav does not play: its sound is in Windows Media Audio (format "
            "0x0161), not PCM, ADPCM, GSM 6.10, TrueSpeech or MPEG audio\n"
            "twd3: the sound cut.wav does not play: it is not a RIFF WAVE file\n");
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

TEST_F(MediaDevices, AnImagesAudioTracksAreTheCdAndPlayFromItsSectors) {
  // Track 1 is data; tracks 2 and 3 are tones in one file of raw sectors, 3 the louder.
  auto tone = [](int sectors, int amplitude) {
    std::vector<uint8_t> pcm(size_t(sectors) * 2352);
    for (size_t i = 0; i < pcm.size() / 4; ++i) {
      const auto v = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 440 * double(i) / 44100));
      std::memcpy(&pcm[i * 4], &v, 2);
      std::memcpy(&pcm[i * 4 + 2], &v, 2);
    }
    return pcm;
  };
  std::vector<uint8_t> audio = tone(30, 6000);
  const std::vector<uint8_t> loud = tone(30, 20000);
  audio.insert(audio.end(), loud.begin(), loud.end());
  std::ofstream(dir_ / "disc.iso", std::ios::binary) << std::string(20 * 2048, '\0');
  std::ofstream(dir_ / "disc-audio.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(audio.data()), std::streamsize(audio.size()));
  std::ofstream(dir_ / "disc.cue")
      << "FILE disc.iso BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"
         "FILE disc-audio.bin BINARY\nTRACK 02 AUDIO\n"
         "INDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:00:30\n";
  std::string error;
  std::shared_ptr<const DiscImage> image = OpenDiscImage(dir_ / "disc.cue", error);
  ASSERT_TRUE(image) << error;
  media_->UseDiscImage(image);
  EXPECT_EQ(Send("open cdaudio shareable").error, 0u);
  EXPECT_EQ(Send("set cdaudio time format tmsf").error, 0u);
  EXPECT_EQ(Send("seek cdaudio to 2").error, 0u);
  EXPECT_NE(Send("play cdaudio notify to 4").error, 0u);  // past the last track
  EXPECT_EQ(Send("play cdaudio notify to 3").error, 0u);
  EXPECT_EQ(Send("status cdaudio mode").text, "playing");
  EXPECT_LT(RunUntilStopped("cdaudio", 5000), 5000);
  Run(100);
  const int peak = Peak(Heard());
  EXPECT_GT(peak, 5000);   // track 2 was heard
  EXPECT_LT(peak, 12000);  // track 3 never was
  EXPECT_EQ(told_, "");
}

// The samples a tone of `hz` gives, in 1 s: its rising zero crossings.
int RisingCrossings(const std::vector<int16_t>& stereo, size_t from, size_t frames) {
  int crossings = 0;
  for (size_t i = from + 1; i < from + frames && 2 * i < stereo.size(); ++i) {
    crossings += stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0;
  }
  return crossings;
}

// A disc whose track 1 is data and whose audio tracks are in the sound files the sheet's lines
// after it name; the files are written beside it.
std::shared_ptr<const DiscImage> SoundFileDisc(const fs::path& dir, const std::string& sheet) {
  std::ofstream(dir / "disc.iso", std::ios::binary) << std::string(20 * 2048, '\0');
  std::ofstream(dir / "disc.cue")
      << "FILE disc.iso BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"
      << sheet;
  std::string error;
  std::shared_ptr<const DiscImage> image = OpenDiscImage(dir / "disc.cue", error);
  EXPECT_TRUE(image) << error;
  return image;
}

TEST_F(MediaDevices, AnImagesSoundFilesAreDecodedAsTheyPlay) {
  // Half a second of a 441 Hz tone at 12000, in each form a cue may name; the last track of a
  // file has no length but the file's.
  struct Case {
    const char* encoder;
    const char* container;
    int rate;
  } cases[] = {
      {"flac", "flac", 44100},         {"libvorbis", "ogg", 44100}, {"libmp3lame", "mp3", 44100},
      {"pcm_s16le", "wav", 22050},  // not the CD's format: decoded, not read as sectors
      {"adpcm_ima_wav", "wav", 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoder);
    TearDown();
    SetUp();
    const std::vector<uint8_t> sound = MakeEncodedSound(
        c.encoder, c.container, 0.5, c.rate,
        [&](int n) { return static_cast<int16_t>(12000 * std::sin(2 * M_PI * 441 * n / c.rate)); });
    ASSERT_FALSE(sound.empty());
    const std::string name = std::string("track02.") + c.container;
    WriteFile(dir_ / name, sound);
    auto image = SoundFileDisc(dir_, "FILE " + name + " WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_TRUE(image);
    media_->UseDiscImage(image);
    EXPECT_EQ(Send("open cdaudio shareable").error, 0u);
    EXPECT_EQ(Send("set cdaudio time format tmsf").error, 0u);
    EXPECT_EQ(Send("play cdaudio from 2 notify").error, 0u);
    EXPECT_EQ(Send("status cdaudio mode").text, "playing");
    EXPECT_LT(RunUntilStopped("cdaudio", 5000), 5000);
    Run(50);
    const std::vector<int16_t> heard = Heard();
    const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, heard.end());
    const size_t start = static_cast<size_t>(first - heard.begin()) / 2;
    EXPECT_GT(Peak(heard), 10000);
    EXPECT_LT(Peak(heard), 14000);
    // 441 Hz: 44 rising crossings in 0.1 s, whatever the decoder.
    EXPECT_NEAR(RisingCrossings(heard, start + 4410, 4410), 44, 2);
    EXPECT_EQ(told_, "");
  }
}

TEST_F(MediaDevices, TracksInOneSoundFileStartAtTheirIndexAndEndAtTheNext) {
  // One FLAC file: track 2 a quiet tone for 0.4 s, then 0.2 s of silence that is track 3's
  // INDEX 00, then track 3 a loud tone for 0.6 s.
  const std::vector<uint8_t> sound = MakeEncodedSound("flac", "flac", 1.2, 44100, [](int n) {
    const double amplitude = n < 17640 ? 3000 : n < 26460 ? 0 : 12000;
    return static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 441 * n / 44100));
  });
  WriteFile(dir_ / "music.flac", sound);
  auto image = SoundFileDisc(dir_,
                             "FILE music.flac WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
                             "TRACK 03 AUDIO\nINDEX 00 00:00:30\nINDEX 01 00:00:45\n");
  ASSERT_TRUE(image);
  media_->UseDiscImage(image);
  Send("open cdaudio shareable");
  Send("set cdaudio time format tmsf");
  ASSERT_EQ(Send("play cdaudio from 2 to 3 notify").error, 0u);
  EXPECT_LT(RunUntilStopped("cdaudio", 5000), 5000);
  Send("stop cdaudio");
  Run(50);
  EXPECT_LT(Peak(Heard()), 4000);  // track 3 never was heard
  TearDown();
  SetUp();
  WriteFile(dir_ / "music.flac", sound);
  image = SoundFileDisc(dir_,
                        "FILE music.flac WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
                        "TRACK 03 AUDIO\nINDEX 00 00:00:30\nINDEX 01 00:00:45\n");
  media_->UseDiscImage(image);
  Send("open cdaudio shareable");
  Send("set cdaudio time format tmsf");
  ASSERT_EQ(Send("play cdaudio from 3 notify").error, 0u);
  EXPECT_LT(RunUntilStopped("cdaudio", 5000), 5000);
  Run(50);
  const std::vector<int16_t> heard = Heard();
  // Track 3 from its INDEX 01: loud from the first sound on, never the quiet tone before it.
  const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
  ASSERT_NE(first, heard.end());
  const size_t start = static_cast<size_t>(first - heard.begin());
  EXPECT_GT(Peak({heard.begin() + static_cast<ptrdiff_t>(start),
                  heard.begin() + static_cast<ptrdiff_t>(start + 2 * 441)}),
            10000);
  // 0.6 s of it, give or take a buffer.
  const auto last = std::find_if(heard.rbegin(), heard.rend(), [](int16_t v) { return v != 0; });
  const size_t frames = (static_cast<size_t>(heard.rend() - last) - start) / 2;
  EXPECT_NEAR(static_cast<double>(frames), 26460, 600);
  EXPECT_EQ(told_, "");
}

TEST_F(MediaDevices, ASoundFileThatDoesNotDecodeIsNamedOnceAndSilent) {
  // Track 2 claims to be Ogg and is not; track 3, raw sectors, still plays after it.
  std::vector<uint8_t> bad = {'O', 'g', 'g', 'S'};
  bad.resize(4096, 0x5A);
  WriteFile(dir_ / "bad.ogg", bad);
  std::vector<uint8_t> tone(30 * 2352);
  for (size_t i = 0; i < tone.size() / 4; ++i) {
    const auto v = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 441 * double(i) / 44100));
    std::memcpy(&tone[i * 4], &v, 2);
    std::memcpy(&tone[i * 4 + 2], &v, 2);
  }
  WriteFile(dir_ / "tone.bin", tone);
  auto image = SoundFileDisc(dir_,
                             "FILE bad.ogg WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
                             "FILE tone.bin BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n");
  ASSERT_TRUE(image);
  media_->UseDiscImage(image);
  Send("open cdaudio shareable");
  Send("set cdaudio time format tmsf");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Send("play cdaudio from 2 notify").error, 0u);
    EXPECT_LT(RunUntilStopped("cdaudio", 5000), 5000);
  }
  Run(50);
  EXPECT_GT(Peak(Heard()), 8000);
  EXPECT_EQ(std::count(told_.begin(), told_.end(), '\n'), 1) << told_;
  EXPECT_NE(told_.find("bad.ogg"), std::string::npos) << told_;
}

TEST(SoundStream, ACutOrUnreadableFileGivesWhatItHoldsAndSaysWhy) {
  // Four seconds of FLAC (noise, so that the file is long); read whole, from inside, from beyond
  // its end, cut in half, or failing past its middle.
  const std::vector<uint8_t> flac = MakeEncodedSound("flac", "flac", 4.0, 44100, [](int n) {
    return static_cast<int16_t>(((static_cast<uint32_t>(n) * 2654435761u) >> 18) - 8192);
  });
  ASSERT_FALSE(flac.empty());
  const uint64_t half = flac.size() / 2;
  struct Case {
    const char* what;
    uint64_t size;
    uint64_t failFrom;
    int64_t start;
    size_t minFrames, maxFrames;
    const char* error;
  } cases[] = {
      {"whole", flac.size(), UINT64_MAX, 0, 176400, 180000, ""},
      {"from inside", flac.size(), UINT64_MAX, 100000, 76400, 80000, ""},
      {"past its end", flac.size(), UINT64_MAX, 400000, 0, 0, ""},
      {"cut", half, UINT64_MAX, 0, 60000, 120000, ""},
      {"unreadable", flac.size(), half, 0, 60000, 120000, "the disc is scratched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = [&](uint64_t offset, std::span<uint8_t> out, std::string& error) {
      if (offset + out.size() > c.failFrom) {
        error = "the disc is scratched";
        return false;
      }
      std::memcpy(out.data(), flac.data() + offset, out.size());
      return true;
    };
    std::string why;
    auto sound = SoundStream::Open(c.size, read, {44100, 2}, c.start, &why);
    ASSERT_TRUE(sound) << why;
    std::vector<int16_t> out(4704 * 2);
    size_t frames = 0;
    for (int i = 0; i < 100 && !sound->Ended(); ++i) frames += sound->Read(out);
    EXPECT_TRUE(sound->Ended());
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
    EXPECT_EQ(sound->Error(), c.error);
  }
  std::string why;
  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'};
  EXPECT_FALSE(SoundStream::Open(
      text.size(),
      [&](uint64_t o, std::span<uint8_t> out, std::string&) {
        std::memcpy(out.data(), text.data() + o, out.size());
        return true;
      },
      {44100, 2}, 0, &why));
  EXPECT_FALSE(why.empty());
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

TEST(MidiSynth, ReadsRmidFilesAndNamesWhatFluidSynthCannotPlay) {
  const std::vector<uint8_t> midi = MakeMidi({{60, 0.5}});
  MidiSynth synth("", 44100, false);
  std::string why;
  EXPECT_TRUE(synth.LoadBytes(WrapRmid(midi), &why)) << why;
  EXPECT_TRUE(synth.LoadBytes(WithEmptyTracks(midi, 128), &why)) << why;
  struct Case {
    std::vector<uint8_t> bytes;
    const char* why;
  };
  const Case cases[] = {
      {WithEmptyTracks(midi, 129), "it has 129 tracks, more than the 128 FluidSynth plays"},
      {WrapRmid(WithEmptyTracks(midi, 300)),
       "it has 300 tracks, more than the 128 FluidSynth plays"},
      {MakeWave(0.1, 440, 1000), "it is not a standard MIDI file"},
      {std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'},
       "its RIFF RMID wrapping holds no MIDI data"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(synth.LoadBytes(c.bytes, &why));
    EXPECT_EQ(why, c.why);
  }
}

// A one-track MIDI file at 96 ticks a quarter and 120 beats a minute, of messages each after a
// delta time of under 128 ticks.
struct MidiMessage {
  uint8_t ticks;
  std::vector<uint8_t> bytes;
};
std::vector<uint8_t> TrackOf(const std::vector<MidiMessage>& messages) {
  std::vector<uint8_t> track;
  for (const MidiMessage& m : messages) {
    track.push_back(m.ticks);
    track.insert(track.end(), m.bytes.begin(), m.bytes.end());
  }
  track.insert(track.end(), {96, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  const auto size = static_cast<uint32_t>(track.size());
  out.insert(out.end(), {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                         static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

// The first `frames` stereo samples a fresh synthesizer renders of `midi`.
std::vector<int16_t> Rendered(const std::string& fonts, const std::vector<uint8_t>& midi,
                              int frames) {
  MidiSynth synth(fonts, 44100, false);
  EXPECT_TRUE(synth.LoadBytes(midi));
  synth.Play();
  while (synth.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  for (int done = 0; done < frames; done += 512) {
    synth.Render(out.data() + static_cast<size_t>(done) * 2, std::min(512, frames - done));
  }
  return out;
}

TEST(MidiSynth, AChannelPlaysTheInstrumentOfAGeneralMidiResetUntilTheFileChoosesAnother) {
  const std::string fonts = FindSoundFonts(std::getenv("SDL_SOUNDFONTS"));
  if (fonts.empty()) {
    GTEST_SKIP()
        << "no General MIDI soundfont installed (fluid-soundfont-gm or timgm6mb-soundfont)";
  }
  const std::vector<uint8_t> on{0x90, 60, 100}, off{0x80, 60, 0};
  const std::vector<uint8_t> drumOn{0x99, 38, 100}, drumOff{0x89, 38, 0};
  const std::vector<uint8_t> flute{0xC0, 73}, piano{0xC0, 0}, harpsichord{0xC0, 6};
  const std::vector<uint8_t> bank8{0xB0, 0, 8};  // FluidR3 has a second harpsichord there
  const std::vector<uint8_t> gmOn{0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  const std::vector<uint8_t> pitchUp{0xE0, 0x7F, 0x7F}, quiet{0xB0, 7, 20};
  struct Case {
    const char* what;
    std::vector<MidiMessage> file;
    std::vector<MidiMessage> same;  // plays as `file` with the instruments chosen at once
  };
  const Case cases[] = {
      {"no program change: piano", {{0, on}, {96, off}}, {{0, piano}, {0, on}, {96, off}}},
      {"channel 10 with no program change: the drum kit",
       {{0, drumOn}, {96, drumOff}},
       {{0, {0xC9, 0}}, {0, drumOn}, {96, drumOff}}},
      {"a bank select alone keeps the piano, and applies at the next program change",
       {{0, bank8}, {0, on}, {96, off}, {0, harpsichord}, {0, on}, {96, off}},
       {{0, piano}, {0, bank8}, {0, on}, {96, off}, {0, harpsichord}, {0, on}, {96, off}}},
      {"GM System On in the file: piano again, controllers and bend reset",
       {{0, flute}, {0, pitchUp}, {0, quiet}, {0, on}, {96, off}, {0, gmOn}, {0, on}, {96, off}},
       {{0, flute},
        {0, pitchUp},
        {0, quiet},
        {0, on},
        {96, off},
        {0, gmOn},
        {0, piano},
        {0, on},
        {96, off}}},
  };
  const std::vector<int16_t> silence(44100 * 2, 0);
  for (const Case& c : cases) {
    const std::vector<int16_t> heard = Rendered(fonts, TrackOf(c.file), 44100);
    EXPECT_NE(heard, silence) << c.what;
    EXPECT_EQ(heard, Rendered(fonts, TrackOf(c.same), 44100)) << c.what;
  }
  // Each file starts from the reset, whatever the one before left: a file with no program
  // change after a flute sounds as the piano does, but for the flute's reverb and the dither.
  MidiSynth synth(fonts, 44100, false);
  ASSERT_TRUE(synth.LoadBytes(TrackOf({{0, flute}, {0, on}, {96, off}})));
  synth.Play();
  while (synth.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<int16_t> second(44100 * 2);
  synth.Render(second.data(), 512);
  ASSERT_TRUE(synth.LoadBytes(TrackOf({{0, on}, {96, off}})));
  synth.Play();
  for (int done = 0; done < 44100; done += 512) {
    synth.Render(second.data() + static_cast<size_t>(done) * 2, std::min(512, 44100 - done));
  }
  const std::vector<int16_t> piano1 =
      Rendered(fonts, TrackOf({{0, piano}, {0, on}, {96, off}}), 44100);
  const std::vector<int16_t> flute1 =
      Rendered(fonts, TrackOf({{0, flute}, {0, on}, {96, off}}), 44100);
  const auto farthest = [&piano1](const std::vector<int16_t>& s) {
    int most = 0;
    for (size_t i = 0; i < s.size(); ++i) most = std::max(most, std::abs(s[i] - piano1[i]));
    return most;
  };
  EXPECT_LT(farthest(second) * 8, farthest(flute1));
}

TEST_F(MediaDevices, AnRmidFileIsHeardAndAMidiFileThatCannotPlayIsNamedOnce) {
  if (FindSoundFonts(std::getenv("SDL_SOUNDFONTS")).empty()) {
    GTEST_SKIP()
        << "no General MIDI soundfont installed (fluid-soundfont-gm or timgm6mb-soundfont)";
  }
  const std::vector<uint8_t> midi = MakeMidi({{60, 0.5}, {64, 0.5}}, 0, 240);
  WriteFile(dir_ / "many.mid", WithEmptyTracks(midi, 200));
  const std::string openMany = "open " + (dir_ / "many.mid").string() + " type sequencer alias m";
  EXPECT_NE(Send(openMany).error, 0u);
  EXPECT_NE(Send(openMany).error, 0u);
  EXPECT_EQ(told_,
            "twd3: the MIDI file many.mid does not play: it has 200 tracks, more than the 128 "
            "FluidSynth plays\n");
  WriteFile(dir_ / "tune.rmi", WrapRmid(midi));
  ASSERT_EQ(Send("open " + (dir_ / "tune.rmi").string() + " type sequencer alias midifile").error,
            0u)
      << told_;
  EXPECT_EQ(Send("play midifile notify from 0").error, 0u);
  EXPECT_LT(RunUntilStopped("midifile", 10000), 10000);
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
      if (got == MovieDecoder::Output::kEnd) break;
      if (got == MovieDecoder::Output::kSound) {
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

// A movie followed by a gigabyte of zeros, as a sparse file: every call of the decoder, and every
// service of the player on the main thread, reads a bounded part of it, and the movie ends soon
// after its last picture.
TEST(MovieDecoder, AMoviePaddedWithZerosIsReadInBoundedSteps) {
  const fs::path dir = fs::temp_directory_path() / ("twd3-movie-pad-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file = MakeColourMovie(dir, "pad.avi", "msvideo1", 6, true);
  const uint64_t size = fs::file_size(file);
  fs::resize_file(file, size + (uint64_t{1} << 30));
  constexpr uint64_t kStep = (4u << 20) + (64u << 10);  // the limit, and one buffer of FFmpeg's
  {
    std::string why;
    auto decoder = MovieDecoder::OpenFile(file, {44100, 2}, &why);
    ASSERT_TRUE(decoder) << why;
    EXPECT_LT(decoder->BytesRead(), size + kStep);
    int pictures = 0, calls = 0;
    for (uint64_t before = decoder->BytesRead();; before = decoder->BytesRead()) {
      const auto got = decoder->Next();
      ASSERT_LE(decoder->BytesRead() - before, kStep) << "call " << calls;
      ASSERT_LT(++calls, 1000);
      if (got == MovieDecoder::Output::kEnd) break;
      if (got == MovieDecoder::Output::kPicture) ++pictures;
    }
    EXPECT_EQ(pictures, 6);
    EXPECT_LT(decoder->BytesRead(), size + 2 * kStep);
  }
  {
    auto decoder = MovieDecoder::OpenFile(file, {44100, 2}, nullptr);
    ASSERT_TRUE(decoder);
    const MovieDecoder* reader = decoder.get();
    MoviePlayer player(AsMovieSource(std::move(decoder)), nullptr, 0);
    ClientFrame frame;
    int calls = 0;
    for (uint64_t now = 0, before = reader->BytesRead(); !player.Ended();
         now += 10, before = reader->BytesRead()) {
      player.Service(now, frame, [](const Rect&) {});
      ASSERT_LE(reader->BytesRead() - before, 2 * kStep) << "service " << calls;
      ASSERT_LT(++calls, 1000);
    }
    EXPECT_EQ(player.Shown() + player.Skipped(), 6);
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

TEST_F(MediaDevices, TheDemosMovieOnItsDiscImagePlaysFromItInPlace) {
  const fs::path discDir = dir_.string() + "-disc";
  const std::string make =
      std::string(TWD3_SOURCE_DIR) + "/scripts/make-demo-disc " + discDir.string() + " >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::string error;
  std::shared_ptr<const DiscGame> disc = DiscGame::Open(discDir / "demo.cue", error);
  ASSERT_TRUE(disc) << error;
  media_->UseDiscGame(disc);
  const std::string image = (discDir / "demo.cue").string();
  EXPECT_NE(Send("open " + image + "\\none.avi type avivideo alias myavi").error, 0u);
  EXPECT_NE(Send("open " + image + "x\\night.avi type avivideo alias myavi").error, 0u);
  // Any case, as in the game folder.
  ASSERT_EQ(Send("open " + image + "\\NIGHT.AVI type avivideo alias myavi").error, 0u) << told_;
  EXPECT_EQ(Send("window myavi handle 1").error, 0u);
  const uint64_t before = disc->Image()->BytesRead();
  for (int run = 0; run < 2; ++run) {  // "from 0" plays it again from the disc
    EXPECT_EQ(Send("play myavi from 0").error, 0u);
    EXPECT_LT(RunUntilStopped("myavi", 10000), 10000);
    ASSERT_NE(media_->Movie(), nullptr);
    EXPECT_EQ(media_->Movie()->Shown() + media_->Movie()->Skipped(), 60);
  }
  Send("close myavi");
  EXPECT_GT(disc->Image()->BytesRead() - before,
            2 * fs::file_size(TWD3_SOURCE_DIR "/games/demo/night.avi"));
  EXPECT_GT(shows_, 0);
  EXPECT_GT(Peak(Heard()), 1000);
  EXPECT_EQ(told_, "");
  // Nothing was copied out: the media folder holds only what the sound card wrote.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"heard.raw"});
  fs::remove_all(discDir);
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


// Without the players' module (a copy of the program alone in a folder) the player is told once,
// naming the file and why; the movie, the MIDI file and the compressed wave do not play, and a
// PCM wave, which needs no module, still does.
TEST_F(MediaDevices, WithoutThePlayersModuleOneLineAndTheGameGoesOn) {
  const fs::path module = dir_ / "twd3-media.so";
  media_->LoadPlayersFrom(module);
  MakeColourMovie(dir_, "OP.AVI", "msvideo1", 2, true);
  WriteFile(dir_ / "tune.mid", MakeMidi({{60, 0.2}}));
  const std::vector<uint8_t> gsm = MakeEncodedWave("libgsm_ms", 0.2, 440, 12000, 8000);
  ASSERT_FALSE(gsm.empty());
  for (int round = 0; round < 2; ++round) {
    EXPECT_NE(Send("open " + dir_.string() + "\\OP.AVI type avivideo alias myavi").error, 0u);
    EXPECT_NE(Send("play myavi from 0").error, 0u);
    Send("open " + (dir_ / "tune.mid").string() + " type sequencer alias midifile");
    Send("play midifile from 0");
    media_->PlayWave(gsm, false, "gsm.wav");
    Run(20);
  }
  EXPECT_EQ(shows_, 0);
  const std::string line = "twd3: the media players " + module.string() + " could not be loaded (";
  ASSERT_TRUE(told_.starts_with(line)) << told_;
  EXPECT_NE(told_.find(module.string() + ": cannot open shared object file"), std::string::npos)
      << told_;
  EXPECT_NE(told_.find("); movies, MIDI music and compressed sounds do not play\n"),
            std::string::npos)
      << told_;
  // The sound is named as any sound that does not play, once.
  EXPECT_NE(told_.find("twd3: the sound gsm.wav does not play: its format needs the media "
                       "players, which could not be loaded\n"),
            std::string::npos)
      << told_;
  EXPECT_EQ(told_.find(line, 1), std::string::npos) << told_;  // once
  media_->PlayWave(MakeWave(0.2, 440, 12000), false, "pcm.wav");
  Run(300);
  EXPECT_GT(Peak(Heard()), 6000);
}

// The module beside the test program is the one the window loads: a movie decodes through it.
TEST(PlayerLoader, LoadsTheModuleBesideTheProgramOnce) {
  const fs::path dir = fs::temp_directory_path() / ("twd3-loader-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file = MakeColourMovie(dir, "op.avi", "msvideo1", 2, false);
  std::string told;
  PlayerLoader loader([&told](const std::string& text) { told += text; });
  EXPECT_EQ(loader.DefaultModule().filename(), "twd3-media.so");
  const PlayerModule* players = loader.Get();
  ASSERT_NE(players, nullptr) << told;
  EXPECT_NE(players, &LinkedPlayers());  // its own copy, not this program's
  EXPECT_EQ(loader.Get(), players);
  std::string why;
  auto movie = players->openMovie(open(file.c_str(), O_RDONLY), {44100, 2}, &why);
  ASSERT_NE(movie, nullptr) << why;
  EXPECT_EQ(movie->Next(), MovieDecoder::Output::kPicture);
  EXPECT_EQ(movie->Picture().size(), size_t{640} * 480 * 3);
  EXPECT_EQ(players->openMovie(-1, {44100, 2}, &why), nullptr);
  EXPECT_EQ(told, "");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace twd3
namespace twd3 {
namespace {

// A sound file opened at a start inside it gives the sound from there as decoding it from the
// top gives it: MP3's encoder delay and padding (its LAME header) are honoured whatever the start,
// not only at the top, so a cue's tracks in one MP3 start and end where the sheet says.
TEST(SoundStream, FromAnyStartTheSameSoundAsFromTheTop) {
  struct Case {
    const char* encoder;
    const char* container;
    int frameSize;  // the encoder's: the fixture pads the sound to whole frames
  } cases[] = {{"libmp3lame", "mp3", 1152}, {"flac", "flac", 4608}, {"libvorbis", "ogg", 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoder);
    // Silence, then a tone from sample 35000.
    const std::vector<uint8_t> file =
        MakeEncodedSound(c.encoder, c.container, 2.0, 44100, [](int n) {
          return static_cast<int16_t>(n < 35000 ? 0 : 12000 * std::sin(2 * M_PI * 441 * n / 44100));
        });
    ASSERT_FALSE(file.empty());
    const auto decode = [&](int64_t start) {
      auto read = [&](uint64_t offset, std::span<uint8_t> out, std::string&) {
        std::memcpy(out.data(), file.data() + offset, out.size());
        return true;
      };
      std::string why;
      auto sound = SoundStream::Open(file.size(), read, {44100, 2}, start, &why);
      EXPECT_TRUE(sound) << why;
      std::vector<int16_t> all, out(4704 * 2);
      for (int i = 0; sound && i < 100 && !sound->Ended(); ++i) {
        const size_t n = sound->Read(out);
        all.insert(all.end(), out.begin(), out.begin() + static_cast<ptrdiff_t>(n * 2));
      }
      return all;
    };
    const std::vector<int16_t> top = decode(0);
    const size_t length = (88200 + c.frameSize - 1) / c.frameSize * c.frameSize;
    if (std::string(c.container) != "ogg") {
      EXPECT_EQ(top.size() / 2, length);
    }
    const auto onset = std::find_if(top.begin(), top.end(), [](int16_t v) { return v > 1500; });
    EXPECT_NEAR((onset - top.begin()) / 2, 35000, 8);
    for (const int64_t start : {17640, 30000, 34000, 60000}) {
      SCOPED_TRACE(start);
      const std::vector<int16_t> from = decode(start);
      ASSERT_EQ(from.size() + size_t(start) * 2, top.size());
      int worst = 0;
      for (size_t i = 0; i < from.size(); ++i)
        worst = std::max(worst, std::abs(from[i] - top[i + size_t(start) * 2]));
      EXPECT_LE(worst, 64);
    }
  }
}

}  // namespace
}  // namespace twd3
