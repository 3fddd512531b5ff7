// The web build's media players run in node, as the page's window links them (LinkedPlayers):
// the demo's movie, wave and MIDI file, and sound files in the CD tracks' containers made by the
// native FFmpeg (web_players.sh). No sound card: the music is rendered, not mixed.
//   web_players GAME_FOLDER SOUND_SET_CONFIG TONE_FILE...
// Each tone file is a mono 440 Hz sine of one second at amplitude 8000.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_reading.h"
#include "platform/sdl/players/player_module.h"
#include "platform/sdl/players/wave_sound.h"
#include "platform/sdl/players/wild_midi.h"

using namespace twd3;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
int failures = 0;
int checks = 0;

void Check(bool ok, const std::string& what) {
  ++checks;
  if (!ok) {
    ++failures;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

std::vector<uint8_t> Read(const fs::path& file) {
  std::error_code error;
  auto bytes = ReadWholeFile(file, 64u << 20, error);
  if (!bytes) {
    std::printf("FAILED: %s cannot be read: %s\n", file.c_str(), error.message().c_str());
    std::exit(1);
  }
  return *bytes;
}

uint32_t Little32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The pitch of the left channel, from its rises through zero (from below -1000 to above 1000, so
// that the quiet ends and any silence an encoder pads with do not count), and its largest sample.
struct Tone {
  double hz = 0;
  int peak = 0;
};
Tone Measure(const int16_t* samples, size_t frames, int channels) {
  Tone tone;
  int crossings = 0;
  size_t first = 0, last = 0;
  bool below = false;
  for (size_t i = 0; i < frames; ++i) {
    const int s = samples[i * channels];
    tone.peak = std::max(tone.peak, std::abs(s));
    if (s < -1000) below = true;
    if (below && s > 1000) {
      below = false;
      if (crossings++ == 0) first = i;
      last = i;
    }
  }
  if (crossings > 1) tone.hz = (crossings - 1) * static_cast<double>(kRate) / (last - first);
  return tone;
}

void CheckTone(const std::string& name, const int16_t* samples, size_t frames, int channels) {
  // One second, less what a lossy encoder pads or trims; its pitch and loudness kept.
  Check(frames > kRate * 95 / 100 && frames < kRate * 105 / 100,
        name + ": " + std::to_string(frames) + " frames, not about one second");
  const Tone tone = Measure(samples, frames, channels);
  Check(std::abs(tone.hz - 440) < 10, name + ": " + std::to_string(tone.hz) + " Hz, not 440");
  Check(tone.peak > 6000 && tone.peak < 10000, name + ": peak " + std::to_string(tone.peak));
}

void Movie(const fs::path& file) {
  const std::vector<uint8_t> bytes = Read(file);
  const uint32_t totalFrames = Little32(bytes, 48);  // the AVI main header's frame count
  const int fd = open(file.c_str(), O_RDONLY);
  std::string why;
  std::unique_ptr<MovieSource> movie =
      LinkedPlayers().openMovie(fd, {kRate, 2}, &why);  // takes the descriptor
  Check(movie != nullptr, "the movie does not open: " + why);
  if (!movie) return;
  uint32_t pictures = 0;
  size_t sound = 0;
  std::vector<uint8_t> first;
  for (MovieDecoder::Output out; (out = movie->Next()) != MovieDecoder::Output::kEnd;) {
    if (out == MovieDecoder::Output::kSound) {
      sound += movie->Sound().size();
      movie->Sound().clear();
      continue;
    }
    if (pictures++ == 0) first = movie->Picture();
  }
  Check(pictures == totalFrames, "the movie gave " + std::to_string(pictures) + " pictures of " +
                                     std::to_string(totalFrames));
  Check(first.size() == 640u * 480 * 3, "its pictures are not 640x480 BGR");
  // The night sky at the top left: blue well above red (BGR).
  Check(first.size() > 3 && first[0] > first[2] + 30, "its first picture is not the night sky");
  Check(movie->Picture() != first, "its last picture is its first");
  // Four seconds of sound, stereo.
  const double seconds = static_cast<double>(sound) / (2.0 * kRate);
  Check(std::abs(seconds - pictures / 15.0) < 0.1,
        "the movie's sound lasts " + std::to_string(seconds) + " s");
}

void Waves(const fs::path& chime, const std::vector<fs::path>& tones) {
  std::string why;
  const auto decoder = [](std::span<const uint8_t> b, int rate, int channels, uint64_t max,
                          std::string* w) {
    return LinkedPlayers().decodeCompressedWave(b, rate, channels, max, w);
  };
  // The demo's chime: 0.9 s of 22 kHz mono PCM, SDL's own reader.
  auto pcm = ConvertWave(Read(chime), kRate, 2, 64u << 20, &why, decoder);
  Check(pcm && std::abs(static_cast<double>(pcm->size()) - 0.9 * kRate * 4) < 64,
        "the chime does not convert: " + why);
  for (const fs::path& tone : tones) {
    if (tone.extension() != ".wav") continue;
    why.clear();
    auto wave = ConvertWave(Read(tone), kRate, 2, 64u << 20, &why, decoder);
    Check(wave.has_value(), tone.filename().string() + " does not convert: " + why);
    if (wave) {
      CheckTone(tone.filename().string() + " as a sound",
                reinterpret_cast<const int16_t*>(wave->data()), wave->size() / 4, 2);
    }
  }
}

void Tracks(const std::vector<fs::path>& tones) {
  for (const fs::path& tone : tones) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(Read(tone));
    FfmpegInput::ReadAt read = [bytes](uint64_t offset, std::span<uint8_t> out, std::string&) {
      if (offset > bytes->size() || out.size() > bytes->size() - offset) return false;
      std::memcpy(out.data(), bytes->data() + offset, out.size());
      return true;
    };
    std::string why;
    std::unique_ptr<SoundSource> stream =
        LinkedPlayers().openSound(bytes->size(), read, kRate, 2, 0, &why);
    const std::string name = tone.filename().string() + " as a CD track";
    Check(stream != nullptr, name + " does not open: " + why);
    if (!stream) continue;
    std::vector<int16_t> samples;
    std::vector<int16_t> block(4096 * 2);
    for (size_t frames; (frames = stream->Read(block)) > 0;) {
      samples.insert(samples.end(), block.begin(), block.begin() + frames * 2);
    }
    Check(stream->Error().empty(), name + ": " + stream->Error());
    CheckTone(name, samples.data(), samples.size() / 2, 2);
  }
}

// A standard MIDI file of one track: 96 ticks a quarter at 120 a minute, `quarters` of one note
// on the piano, then its end.
std::vector<uint8_t> OneNote(int quarters, int tracks = 1) {
  std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
                                0x00, 0xC0, 0x00, 0x00, 0x90, 60,   100};
  const uint32_t ticks = static_cast<uint32_t>(quarters) * 96;
  track.insert(track.end(),
               {static_cast<uint8_t>(0x80 | (ticks >> 7)), static_cast<uint8_t>(ticks & 0x7F), 0x80,
                60, 64, 0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> file = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<uint8_t>(tracks), 0, 96};
  file[10] = static_cast<uint8_t>(tracks >> 8);
  for (int i = 0; i < tracks; ++i) {
    file.insert(file.end(), {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())});
    file.insert(file.end(), track.begin(), track.end());
  }
  return file;
}

// Renders until the player says the file has ended; the frames rendered and the loudest sample.
struct Rendered {
  size_t frames = 0;
  int peak = 0;
};
Rendered RenderToEnd(WildMidi& synth, size_t maxFrames) {
  Rendered r;
  std::vector<int16_t> block(256 * 2);
  while (!synth.Ended() && r.frames < maxFrames) {
    std::fill(block.begin(), block.end(), 0);
    synth.Render(block.data(), 256);
    for (int16_t s : block) r.peak = std::max(r.peak, std::abs(static_cast<int>(s)));
    r.frames += 256;
  }
  return r;
}

void Midi(const fs::path& game, const std::string& soundSet) {
  {
    WildMidi synth(soundSet, kRate, false);
    Check(synth.Ready(), "the sound set " + soundSet + " is not read: " + synth.Error());
    if (!synth.Ready()) return;
    // A second synthesizer at once is refused: WildMIDI is one per program.
    WildMidi second(soundSet, kRate, false);
    Check(!second.Ready(), "a second WildMIDI is ready");

    std::string why;
    Check(synth.LoadBytes(OneNote(4), &why), "a one-note file does not load: " + why);
    synth.Play();
    Check(!synth.Ended(), "a file that has just started has ended");
    // Four quarters at 120 are two seconds: the end comes at the last tick, within a block.
    Rendered note = RenderToEnd(synth, 10 * kRate);
    Check(note.frames >= 2 * kRate && note.frames < 2 * kRate + 256,
          "the note ends after " + std::to_string(note.frames) + " frames, not 88200");
    Check(note.peak > 1000, "the note is silent");
    // Played again, as a loop does, it starts over.
    synth.Play();
    Rendered again = RenderToEnd(synth, 10 * kRate);
    Check(again.frames == note.frames,
          "played again, the note lasts " + std::to_string(again.frames) + " frames");
    // Stopped, nothing is written.
    synth.Play();
    synth.Stop();
    std::vector<int16_t> block(512, 7);
    synth.Render(block.data(), 256);
    Check(block[0] == 7 && block[511] == 7, "a stopped synthesizer wrote samples");

    // The same refusals as the native synthesizer's.
    const struct {
      std::vector<uint8_t> bytes;
      std::string why;
    } refused[] = {
        {OneNote(1, 129), "it has 129 tracks, more than the 128 twd3 plays"},
        {std::vector<uint8_t>((16u << 20) + 1, 0), "it is larger than 16 MB (16777217 bytes)"},
    };
    for (const auto& r : refused) {
      why.clear();
      Check(!synth.LoadBytes(r.bytes, &why) && why == r.why, "refused with \"" + why + "\"");
    }
    why.clear();
    Check(!synth.LoadBytes({'R', 'I', 'F', 'F'}, &why) && !why.empty(),
          "a broken file loads, or is refused without why");

    // Damaged files that pass the header's checks: WildMIDI plays what it can of them, or
    // nothing, and they end.
    std::vector<uint8_t> truncated = OneNote(4);
    truncated.resize(truncated.size() - 6);
    std::vector<uint8_t> overlong = OneNote(4);
    overlong[20] = 0x01;  // its track claims 279 bytes of the 23 there are
    std::vector<uint8_t> noEnd = OneNote(4);
    noEnd.resize(noEnd.size() - 3);
    std::vector<uint8_t> garbage = OneNote(4);
    for (size_t i = 22; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37);
    for (const auto& [bytes, what] :
         {std::pair{truncated, "cut short"}, std::pair{overlong, "with too long a track"},
          std::pair{noEnd, "without its end"}, std::pair{garbage, "of garbage events"}}) {
      Check(synth.LoadBytes(bytes, &why), std::string("a file ") + what + " is refused: " + why);
      synth.Play();
      RenderToEnd(synth, 60 * kRate);
      Check(synth.Ended(), std::string("a file ") + what + " does not end");
    }

    // The demo's tune: 50 quarters at 92 a minute.
    Check(synth.Load(game / "tune.mid", &why), "the demo's tune does not load: " + why);
    synth.Play();
    Rendered tune = RenderToEnd(synth, 60 * kRate);
    const double seconds = static_cast<double>(tune.frames) / kRate;
    Check(std::abs(seconds - 50 * 60.0 / 92) < 0.01,
          "the demo's tune lasts " + std::to_string(seconds) + " s");
    Check(tune.peak > 1000, "the demo's tune is silent");
  }
  // The player the window gets, once the one above has gone.
  std::unique_ptr<MidiPlayer> player = LinkedPlayers().newMidi(soundSet, kRate);
  Check(player && player->Ready() && !player->Reading(), "the window's MIDI player is not ready");
  WildMidi none("/nonexistent/wildmidi.cfg", kRate, false);
  Check(!none.Ready() && none.Error().find("/nonexistent/wildmidi.cfg") == 0,
        "a missing sound set: \"" + none.Error() + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s GAME_FOLDER SOUND_SET_CONFIG TONE_FILE...\n", argv[0]);
    return 2;
  }
  const fs::path game = argv[1];
  const std::vector<fs::path> tones(argv + 3, argv + argc);
  Movie(game / "night.avi");
  Waves(game / "chime.wav", tones);
  Tracks(tones);
  Midi(game, argv[2]);
  std::printf("%d passed, %d failed\n", checks - failures, failures);
  return failures ? 1 : 0;
}
