#include "formats/sound_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/bytes.h"

namespace twd3 {
namespace {

constexpr uint16_t kExtensible = 0xFFFE;

struct Codec {
  uint16_t tag;
  const char* name;
  bool played;
  bool sdl;  // SDL's own reader takes it
};

// The tags of the era's wave files, named as their makers named them.
constexpr Codec kCodecs[] = {
    {0x0001, "PCM", true, true},
    {0x0002, "MS ADPCM", true, true},
    {0x0003, "IEEE float", true, true},
    {0x0006, "a-law", true, true},
    {0x0007, "mu-law", true, true},
    {0x0011, "IMA ADPCM", true, true},
    {0x0020, "Yamaha ADPCM", true, false},
    {0x0022, "TrueSpeech", true, false},
    {0x0031, "GSM 6.10", true, false},
    {0x0050, "MPEG audio", true, false},
    {0x0055, "MPEG layer 3", true, false},
    {0x0010, "OKI ADPCM", false, false},
    {0x0040, "G.721 ADPCM", false, false},
    {0x0042, "G.723.1", false, false},
    {0x0045, "G.726 ADPCM", false, false},
    {0x0064, "G.726 ADPCM", false, false},
    {0x0092, "Dolby AC-3", false, false},
    {0x0160, "Windows Media Audio", false, false},
    {0x0161, "Windows Media Audio", false, false},
    {0x0162, "Windows Media Audio", false, false},
    {0x0163, "Windows Media Audio", false, false},
    {0x00FF, "AAC", false, false},
    {0x1610, "AAC", false, false},
    {0x2000, "AC-3", false, false},
    {0x674F, "Ogg Vorbis", false, false},
    {0xF1AC, "FLAC", false, false},
};

const Codec* FindCodec(uint16_t tag) {
  for (const Codec& c : kCodecs) {
    if (c.tag == tag) return &c;
  }
  return nullptr;
}

void Say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

// The chunks of a RIFF file after its 12-byte header: `visit(id, body)` for each until it says
// stop; a chunk said to run past the end is cut at the end.
template <typename Visit>
void EachChunk(std::span<const uint8_t> bytes, Visit visit) {
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const size_t left = bytes.size() - at - 8;
    const size_t size = std::min<size_t>(Le32(bytes.data() + at + 4), left);
    if (!visit(bytes.data() + at, bytes.subspan(at + 8, size))) return;
    at += 8 + size + (size & 1);
  }
}

bool IsRiff(std::span<const uint8_t> bytes, const char* type) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, type, 4) == 0;
}

}  // namespace

std::optional<WaveFormat> ReadWaveFormat(std::span<const uint8_t> bytes, std::string* why) {
  if (!IsRiff(bytes, "WAVE")) {
    Say(why, "it is not a RIFF WAVE file");
    return std::nullopt;
  }
  std::optional<WaveFormat> format;
  bool damaged = false, data = false;
  EachChunk(bytes, [&](const uint8_t* id, std::span<const uint8_t> body) {
    if (std::memcmp(id, "fmt ", 4) == 0 && !format) {
      if (body.size() < 16) {
        damaged = true;
        return false;
      }
      WaveFormat f;
      f.tag = Le16(body.data());
      f.channels = Le16(body.data() + 2);
      f.rate = Le32(body.data() + 4);
      // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID begins with the tag it stands for.
      if (f.tag == kExtensible && body.size() >= 26 && Le16(body.data() + 16) >= 22) {
        f.tag = Le16(body.data() + 24);
      }
      format = f;
    } else if (std::memcmp(id, "data", 4) == 0) {
      data = !body.empty();
      return false;
    }
    return true;
  });
  if (damaged || !format) {
    Say(why, damaged ? "its format chunk is damaged" : "it has no format chunk");
    return std::nullopt;
  }
  if (format->channels < 1 || format->channels > 8 || format->rate < 1000 ||
      format->rate > 192000) {
    Say(why, "its format is damaged (" + std::to_string(format->channels) + " channels at " +
                 std::to_string(format->rate) + " Hz)");
    return std::nullopt;
  }
  const Codec* codec = FindCodec(format->tag);
  if (!codec || !codec->played) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "format 0x%04X", format->tag);
    Say(why, "its sound is in " + (codec ? std::string(codec->name) + " (" + tag + ")" : tag) +
                 ", not PCM, ADPCM, GSM 6.10, TrueSpeech or MPEG audio");
    return std::nullopt;
  }
  if (!data) {
    Say(why, "it holds no sound");
    return std::nullopt;
  }
  return format;
}

bool SdlReadsWaveFormat(uint16_t tag) {
  const Codec* codec = FindCodec(tag);
  return codec && codec->sdl;
}

std::optional<std::span<const uint8_t>> FindStandardMidi(std::span<const uint8_t> bytes,
                                                         int* tracks, std::string* why) {
  std::span<const uint8_t> midi = bytes;
  if (IsRiff(bytes, "RMID")) {
    // The RIFF form of the era: the standard MIDI file is the "data" chunk.
    std::optional<std::span<const uint8_t>> inside;
    EachChunk(bytes, [&](const uint8_t* id, std::span<const uint8_t> body) {
      if (std::memcmp(id, "data", 4) != 0) return true;
      inside = body;
      return false;
    });
    if (!inside) {
      Say(why, "its RIFF RMID wrapping holds no MIDI data");
      return std::nullopt;
    }
    midi = *inside;
  }
  if (midi.size() < 14 || std::memcmp(midi.data(), "MThd", 4) != 0 || Be32(midi.data() + 4) < 6) {
    Say(why, "it is not a standard MIDI file");
    return std::nullopt;
  }
  const int count = static_cast<int>(midi[10]) << 8 | midi[11];
  if (count == 0) {
    Say(why, "it holds no tracks");
    return std::nullopt;
  }
  if (tracks) *tracks = count;
  return midi;
}

}  // namespace twd3
