// Makes the demo game's music, sound effect and movie, and the media fuzz target's seeds, all of
// our own: twd3-make-demo-media GAME_FOLDER [SEED_FOLDER]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/media_fixtures.h"

using namespace twd3;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;

// A bell: a few partials dying away.
std::vector<uint8_t> Chime() {
  const int frames = kRate * 9 / 10;
  std::vector<int16_t> samples(frames);
  for (int n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / kRate;
    const double v = 0.5 * std::sin(2 * M_PI * 880 * t) * std::exp(-4 * t) +
                     0.3 * std::sin(2 * M_PI * 1320 * t) * std::exp(-6 * t) +
                     0.2 * std::sin(2 * M_PI * 2217 * t) * std::exp(-9 * t);
    samples[n] = static_cast<int16_t>(12000 * v * std::min(1.0, t * 200));
  }
  std::vector<uint8_t> wave = MakeWave(0, 0, 0, kRate, 1);  // the header of an empty wave
  const uint32_t bytes = static_cast<uint32_t>(frames * 2);
  for (int i = 0; i < 4; ++i) {
    wave[4 + i] = static_cast<uint8_t>((36 + bytes) >> (8 * i));
    wave[40 + i] = static_cast<uint8_t>(bytes >> (8 * i));
  }
  for (int16_t s : samples) {
    wave.push_back(static_cast<uint8_t>(s & 0xFF));
    wave.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return wave;
}

// A quiet tune for the title, on the flute, sixteen bars that loop.
std::vector<uint8_t> Tune() {
  const std::vector<MidiNote> notes = {
      {72, 1},   {76, 1},   {79, 1.5}, {77, 0.5}, {76, 1},   {74, 1},   {72, 2},
      {69, 1},   {72, 1},   {74, 1.5}, {72, 0.5}, {71, 2},   {67, 2},   {72, 1},
      {76, 1},   {79, 1.5}, {81, 0.5}, {79, 1},   {77, 1},   {76, 2},   {74, 1},
      {76, 1},   {77, 1},   {74, 1},   {72, 3},   {-1, 1},   {64, 1},   {67, 1},
      {72, 1.5}, {71, 0.5}, {69, 1},   {67, 1},   {65, 2},   {69, 2},   {67, 1},
      {64, 1},   {65, 1},   {62, 1},   {60, 3},   {-1, 1},
  };
  return MakeMidi(notes, 73, 92);
}

// Four seconds of night: a moon rises over a hill under the stars and a shooting star crosses.
void NightFrame(int i, std::vector<uint8_t>& rgb, int w, int h) {
  const double t = i / 60.0;
  const int moonX = static_cast<int>(w * (0.2 + 0.6 * t)), moonY = static_cast<int>(h * (0.6 - 0.35 * t));
  const int moonR = h / 10;
  const int starX = static_cast<int>(w * (1.1 - 1.4 * t)), starY = static_cast<int>(h * (0.1 + 0.2 * t));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      // The sky in bands, darker above.
      const int band = y * 8 / h;
      p[0] = static_cast<uint8_t>(10 + band * 6);
      p[1] = static_cast<uint8_t>(16 + band * 10);
      p[2] = static_cast<uint8_t>(60 + band * 16);
      if (((x * 7919 + y * 104729) % 997) == 0) p[0] = p[1] = p[2] = 230;  // stars
      const int dx = x - moonX, dy = y - moonY;
      if (dx * dx + dy * dy < moonR * moonR) {
        p[0] = 250;
        p[1] = 236;
        p[2] = 160;
      }
      const int trail = starX - x;
      if (trail >= 0 && trail < w / 6 && std::abs(y - starY - trail / 3) <= 1) {
        const int fade = 255 - trail * 255 / (w / 6);
        p[0] = p[1] = p[2] = static_cast<uint8_t>(std::max(fade, 60));
      }
      // The hill.
      const double hill = h * (0.78 - 0.1 * std::sin(x * M_PI / w));
      if (y > hill) {
        p[0] = 20;
        p[1] = 60;
        p[2] = 36;
      }
    }
  }
}

// Soft chords under the night, rising a step each second.
int16_t NightSound(int n) {
  const double t = static_cast<double>(n) / kRate;
  const int step = static_cast<int>(t);
  const double root = 220.0 * std::pow(2.0, (step * 2) / 12.0);
  const double swell = std::sin(M_PI * (t - step));
  const double v = std::sin(2 * M_PI * root * t) + 0.6 * std::sin(2 * M_PI * root * 1.25 * t) +
                   0.5 * std::sin(2 * M_PI * root * 1.5 * t);
  return static_cast<int16_t>(3000 * swell * v);
}

bool Movie(const fs::path& file, int w, int h, int frames, bool withSound) {
  std::string why;
  const bool made = MakeMovie(
      file, "msvideo1", w, h, 15, frames,
      [w, h](int i, std::vector<uint8_t>& rgb) { NightFrame(i, rgb, w, h); }, withSound, "avi",
      &why, NightSound);
  if (!made) std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  // A mono sine tone in a sound file, for tests that need one the scripts cannot write.
  if (argc == 9 && std::string(argv[1]) == "--tone") {
    const double seconds = std::atof(argv[5]), hz = std::atof(argv[6]);
    const int amplitude = std::atoi(argv[7]), rate = std::atoi(argv[8]);
    const std::vector<uint8_t> sound =
        MakeEncodedSound(argv[3], argv[4], seconds, rate, [&](int n) {
          return static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * n / rate));
        });
    if (sound.empty()) return 1;
    WriteFile(argv[2], sound);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s GAME_FOLDER [SEED_FOLDER]\n"
                 "       %s --tone FILE ENCODER CONTAINER SECONDS HZ AMPLITUDE RATE\n",
                 argv[0], argv[0]);
    return 2;
  }
  const fs::path game = argv[1];
  WriteFile(game / "tune.mid", Tune());
  WriteFile(game / "chime.wav", Chime());
  if (!Movie(game / "night.avi", 320, 240, 60, true)) return 1;
  if (argc > 2) {
    const fs::path seeds = argv[2];
    fs::create_directories(seeds);
    WriteFile(seeds / "tiny.wav", MakeWave(0.01, 440, 8000, 8000, 1));
    WriteFile(seeds / "tiny.mid", MakeMidi({{60, 0.25}, {64, 0.25}}));
    const auto tone = [](int n) { return static_cast<int16_t>(8000 * std::sin(n / 10.0)); };
    WriteFile(seeds / "tiny.flac", MakeEncodedSound("flac", "flac", 0.05, 44100, tone));
    WriteFile(seeds / "tiny.ogg", MakeEncodedSound("libvorbis", "ogg", 0.05, 44100, tone));
    WriteFile(seeds / "tiny.mp3", MakeEncodedSound("libmp3lame", "mp3", 0.05, 44100, tone));
    if (!Movie(seeds / "tiny.avi", 16, 16, 2, true)) return 1;
  }
  return 0;
}
