// The window's media devices on SDL's dummy audio driver: starting a CD track (a file, or a
// disc image's FLAC track) or a MIDI file to its first sample, decoding a 640x480 Cinepak movie,
// and the cost of MIDI and a looping wave.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "formats/open_disc_image.h"
#include "media/media_fixtures.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/movie_player.h"
#include "platform/sdl/players/movie_decoder.h"
#include "platform/sdl/sdl_media.h"

using namespace twd3;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A folder of its own for each user, so that one leaving takes nothing of another's.
fs::path BenchDir() {
  static int made = 0;
  const fs::path dir = fs::temp_directory_path() / ("twd3-bench-media-" + std::to_string(getpid()) +
                                                    "-" + std::to_string(made++));
  fs::create_directories(dir);
  return dir;
}

// A folder that lasts as long as the program: the files made once and shared by the benchmarks
// (and by each repetition of one).
struct SharedDir {
  fs::path dir = BenchDir();
  ~SharedDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Watches the mixer's output for the first sample that is not silence.
struct FirstSample {
  std::atomic<bool> armed{false};
  std::atomic<int64_t> at{0};

  static void Watch(void* self, uint8_t* stream, int len) {
    auto* f = static_cast<FirstSample*>(self);
    if (!f->armed) return;
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    for (int i = 0; i < len / 2; ++i) {
      if (s[i] != 0) {
        f->at = Clock::now().time_since_epoch().count();
        f->armed = false;
        return;
      }
    }
  }
  // Nanoseconds from `start` to the first sample heard; -1 if none came within a second.
  int64_t WaitFrom(Clock::time_point start) {
    const auto limit = start + std::chrono::seconds(1);
    while (armed && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (armed) return -1;
    return at - start.time_since_epoch().count();
  }
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// A device with its sound card open and a watcher on its output.
struct Rig {
  fs::path dir = BenchDir();
  std::unique_ptr<SdlMedia> media;
  FirstSample first;

  Rig() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    media = std::make_unique<SdlMedia>(dir, [](const std::string&) {});
  }
  void Watch() {
    media->PlayWave({}, false);  // opens the sound card
    Mix_SetPostMix(&FirstSample::Watch, &first);
  }
  ~Rig() {
    Mix_SetPostMix(nullptr, nullptr);
    media.reset();
    fs::remove_all(dir);
  }
};

// The engine's "CD 2", timed from its commands to the first sample heard: stop and close, open,
// time format, seek, play to the next track.
void TimeCdTrack2(benchmark::State& state, Rig& rig) {
  double commands = 0;
  for (auto _ : state) {
    rig.media->SendMedia("stop cdaudio");
    rig.media->SendMedia("close cdaudio");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the output falls silent
    rig.first.armed = true;
    const auto start = Clock::now();
    rig.media->SendMedia("open cdaudio shareable");
    rig.media->SendMedia("set cdaudio time format tmsf");
    rig.media->SendMedia("seek cdaudio to 2");
    rig.media->SendMedia("play cdaudio notify to 3");
    commands += std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t ns = rig.first.WaitFrom(start);
    if (ns < 0) state.SkipWithError("the track was never heard");
    state.SetIterationTime(static_cast<double>(ns) / 1e9);
  }
  state.counters["commands_ms"] =
      benchmark::Counter(commands * 1000, benchmark::Counter::kAvgIterations);
}

// From tracks in wave files.
void BM_StartCdTrackToFirstSample(benchmark::State& state) {
  Rig rig;
  WriteFile(rig.dir / "track02.wav", MakeWave(180, 440, 8000, 44100, 2));
  WriteFile(rig.dir / "track03.wav", MakeWave(1, 440, 8000));
  rig.Watch();
  TimeCdTrack2(state, rig);
}
BENCHMARK(BM_StartCdTrackToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The same from a cue whose track 2 is a small FLAC file (from its INDEX 01, two seconds in), the
// track decoded as it plays.
void BM_StartImageSoundFileToFirstSample(benchmark::State& state) {
  Rig rig;
  const std::vector<uint8_t> flac = MakeEncodedSound("flac", "flac", 10, 44100, [](int n) {
    return static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * n / 44100));
  });
  WriteFile(rig.dir / "track02.flac", flac);
  WriteFile(rig.dir / "data.iso", std::vector<uint8_t>(20 * 2048));
  WriteFile(rig.dir / "tone.bin", std::vector<uint8_t>(75 * 2352));
  const std::string sheet =
      "FILE data.iso BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"
      "FILE track02.flac WAVE\nTRACK 02 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:02:00\n"
      "FILE tone.bin BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n";
  WriteFile(rig.dir / "disc.cue", std::vector<uint8_t>(sheet.begin(), sheet.end()));
  std::string error;
  std::shared_ptr<const DiscImage> image = OpenDiscImage(rig.dir / "disc.cue", error);
  if (!image) {
    state.SkipWithError(error.c_str());
    return;
  }
  rig.media->UseDiscImage(image);
  rig.Watch();
  TimeCdTrack2(state, rig);
}
BENCHMARK(BM_StartImageSoundFileToFirstSample)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The engine's "MIDI": copy to the temporary name, open, play from the start.
void BM_StartMidiToFirstSample(benchmark::State& state) {
  if (FindSoundFonts(std::getenv("SDL_SOUNDFONTS")).empty()) {
    state.SkipWithError("no General MIDI soundfont installed");
    return;
  }
  Rig rig;
  std::vector<MidiNote> notes;
  for (int i = 0; i < 64; ++i) notes.push_back({60 + (i * 7) % 24, 0.5});
  WriteFile(rig.dir / "SONG.MID", MakeMidi(notes));
  rig.Watch();
  const fs::path copy = rig.dir / "twd3mdtm.mid";
  // The soundfont is read once, on its own thread, from the first MIDI file on; that file starts
  // once it is read, the game going on meanwhile.
  const auto opened = Clock::now();
  fs::copy_file(rig.dir / "SONG.MID", copy, fs::copy_options::overwrite_existing);
  rig.media->SendMedia("open " + copy.string() + " type sequencer alias midifile");
  const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
  rig.first.armed = true;
  rig.media->SendMedia("play midifile notify from 0");
  for (int i = 0; i < 10000 && rig.first.armed; ++i) {
    rig.media->Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  state.counters["first_open_ms"] = openMs;
  state.counters["first_file_heard_ms"] =
      std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
  double commands = 0;
  for (auto _ : state) {
    rig.media->SendMedia("stop midifile");
    rig.media->SendMedia("close midifile");
    fs::remove(copy);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last note dies away
    rig.first.armed = true;
    const auto start = Clock::now();
    fs::copy_file(rig.dir / "SONG.MID", copy, fs::copy_options::overwrite_existing);
    rig.media->SendMedia("open " + copy.string() + " type sequencer alias midifile");
    rig.media->SendMedia("play midifile notify from 0");
    commands += std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t ns = rig.first.WaitFrom(start);
    if (ns < 0) state.SkipWithError("the music was never heard");
    state.SetIterationTime(static_cast<double>(ns) / 1e9);
  }
  state.counters["commands_ms"] =
      benchmark::Counter(commands * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartMidiToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A 640x480 Cinepak movie at 15 pictures a second, of moving bands and a gradient.
const fs::path& CinepakMovie() {
  static const SharedDir shared;
  static const fs::path file = [] {
    const fs::path f = shared.dir / "cinepak.avi";
    std::string why;
    MakeMovie(
        f, "cinepak", 640, 480, 15, 30,
        [](int i, std::vector<uint8_t>& rgb) {
          for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
              uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
              p[0] = static_cast<uint8_t>(x / 3 + i * 8);
              p[1] = static_cast<uint8_t>(y / 2);
              p[2] = static_cast<uint8_t>(((x + i * 16) / 40) % 2 ? 220 : 40);
            }
          }
        },
        true, "avi", &why);
    return f;
  }();
  return file;
}

// Decoding, scaling and converting one picture, and its copy into the client picture.
void BM_CinepakPictureDecode640x480(benchmark::State& state) {
  const fs::path& file = CinepakMovie();
  ClientFrame frame;
  std::unique_ptr<MovieDecoder> decoder;
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    for (;;) {
      if (!decoder) decoder = MovieDecoder::OpenFile(file, {44100, 2}, nullptr);
      if (!decoder) {
        state.SkipWithError("no movie");
        return;
      }
      const auto got = decoder->Next();
      if (got == MovieDecoder::Output::End) {
        decoder.reset();
        continue;
      }
      if (got != MovieDecoder::Output::Picture) continue;
      for (int y = 0; y < 480; ++y) {
        std::memcpy(frame.Row(y), decoder->Picture().data() + y * 640 * 3, 640 * 3);
      }
      break;
    }
  }
  // The share of one core that 15 pictures a second take.
  state.counters["core_at_15fps"] =
      (ProcessCpuSeconds() - cpu0) / static_cast<double>(state.iterations()) * 15;
}
BENCHMARK(BM_CinepakPictureDecode640x480)->Unit(benchmark::kMillisecond);

// The whole player: a 2 s movie with its sound, served as the window's loop serves it; the share
// of one core it takes, and the pictures that were late.
void BM_CinepakMoviePlaying(benchmark::State& state) {
  Rig rig;
  fs::copy_file(CinepakMovie(), rig.dir / "OP.AVI", fs::copy_options::overwrite_existing);
  ClientFrame frame;
  rig.media->AttachScreen(frame, [](const Rect&) {});
  double share = 0;
  int skipped = 0;
  for (auto _ : state) {
    rig.media->SendMedia("open " + rig.dir.string() + "\\OP.AVI type avivideo alias myavi");
    const double cpu0 = ProcessCpuSeconds();
    const auto start = Clock::now();
    rig.media->SendMedia("play myavi from 0");
    for (;;) {
      const auto wait = rig.media->Service();
      if (rig.media->SendMedia("status myavi mode").text == "stopped") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(wait.value_or(1)));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    share += (ProcessCpuSeconds() - cpu0) / wall;
    skipped += rig.media->Movie()->Skipped();
    rig.media->SendMedia("close myavi");
    state.SetIterationTime(wall);
  }
  state.counters["core_share"] = benchmark::Counter(share, benchmark::Counter::kAvgIterations);
  state.counters["skipped"] = benchmark::Counter(skipped, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CinepakMoviePlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A MIDI file and a looping wave sound during a click wait: the status polls of the music loop
// every 100 ms and the mixing on the audio thread, as a share of one core over 3 s.
void BM_MidiAndLoopingWave(benchmark::State& state) {
  if (FindSoundFonts(std::getenv("SDL_SOUNDFONTS")).empty()) {
    state.SkipWithError("no General MIDI soundfont installed");
    return;
  }
  Rig rig;
  std::vector<MidiNote> notes;
  for (int i = 0; i < 256; ++i) notes.push_back({48 + (i * 5) % 36, 0.25});
  WriteFile(rig.dir / "twd3mdtm.mid", MakeMidi(notes, 0, 140));
  rig.media->SendMedia("open " + (rig.dir / "twd3mdtm.mid").string() +
                       " type sequencer alias midifile");
  rig.media->SendMedia("play midifile notify from 0");
  rig.media->PlayWave(MakeWave(2.0, 220, 6000, 22050, 1), true);
  // The soundfont is read first, once; the cost measured is the playing.
  for (int i = 0; i < 500; ++i) {
    rig.media->Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  double share = 0;
  for (auto _ : state) {
    const double cpu0 = ProcessCpuSeconds();
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(3)) {
      rig.media->Service();
      if (rig.media->SendMedia("status midifile mode").text == "stopped") {
        rig.media->SendMedia("play midifile from 0 notify");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    share += (ProcessCpuSeconds() - cpu0) / wall;
    state.SetIterationTime(wall);
  }
  state.counters["core_share"] = benchmark::Counter(share, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MidiAndLoopingWave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
