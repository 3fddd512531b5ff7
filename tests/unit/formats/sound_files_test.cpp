/*
 * Checks the reading of WAVE formats and the finding of a Standard MIDI File, either bare or
 * wrapped in RIFF. Format builds the body of a format chunk, Riff wraps such bodies into a
 * complete file, and both rest on Put16 and Put32 for the byte order. The tests compare the result
 * and also the wording of a refusal, so a changed message fails them too.
 */
#include "formats/sound_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twd3 {
namespace {

// Low byte first, the order RIFF uses; Put32 builds on this by sending its low half before its
// high half.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A RIFF WAVE file of the chunks given, each an id and its body.
std::vector<uint8_t> Riff(const char* type,
                          const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
  // The type counts towards the RIFF size, so it starts the body: a file without chunks has size
  // 4.
  std::vector<uint8_t> body(type, type + 4);
  for (const auto& [id, bytes] : chunks) {
    body.insert(body.end(), id.begin(), id.end());
    Put32(body, static_cast<uint32_t>(bytes.size()));
    body.insert(body.end(), bytes.begin(), bytes.end());
    // Chunks start at even offsets. The pad byte is left out of the chunk's size but counted in
    // the RIFF size: a 3-byte body is stored with size 3 and takes 8 + 4 bytes.
    if (bytes.size() & 1) body.push_back(0);
  }
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> Format(uint16_t tag, uint16_t channels = 1, uint32_t rate = 22050,
                            uint16_t subTag = 0) {
  std::vector<uint8_t> f;
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * 2);
  Put16(f, 2);
  Put16(f, 16);
  if (tag == 0xFFFE) {
    // 22 bytes follow the two that hold this number: 2 + 4 + 2 + 14. That makes the chunk 16 + 2 +
    // 22 = 40 bytes long.
    Put16(f, 22);
    Put16(f, 16);
    Put32(f, 4);
    Put16(f, subTag);
    f.insert(f.end(), 14, 0);  // the rest of the GUID
  }
  return f;
}

TEST(SoundFiles, AWaveIsKnownByItsFormatTag) {
  const std::vector<uint8_t> data = {0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int tag;  // -1: refused
    const char* why;
  };
  const Case cases[] = {
      {"PCM, after a list chunk of odd size",
       Riff("WAVE", {{"LIST", {1, 2, 3}}, {"fmt ", Format(1)}, {"data", data}}), 1, ""},
      {"GSM 6.10", Riff("WAVE", {{"fmt ", Format(0x31)}, {"data", data}}), 0x31, ""},
      {"MPEG layer 3", Riff("WAVE", {{"fmt ", Format(0x55, 2, 44100)}, {"data", data}}), 0x55, ""},
      {"extensible PCM", Riff("WAVE", {{"fmt ", Format(0xFFFE, 2, 48000, 1)}, {"data", data}}), 1,
       ""},
      {"extensible, of another kind",
       Riff("WAVE", {{"fmt ", Format(0xFFFE, 2, 48000, 0x1234)}, {"data", data}}), -1,
       "its sound is in format 0x1234, not PCM, ADPCM, GSM 6.10, TrueSpeech or MPEG audio"},
      {"Windows Media Audio", Riff("WAVE", {{"fmt ", Format(0x161)}, {"data", data}}), -1,
       "its sound is in Windows Media Audio (format 0x0161), not PCM, ADPCM, GSM 6.10, "
       "TrueSpeech or MPEG audio"},
      {"no data", Riff("WAVE", {{"fmt ", Format(1)}}), -1, "it holds no sound"},
      {"no format", Riff("WAVE", {{"data", data}}), -1, "it has no format chunk"},
      {"a short format", Riff("WAVE", {{"fmt ", {1, 0, 1, 0}}, {"data", data}}), -1,
       "its format chunk is damaged"},
      {"no channels", Riff("WAVE", {{"fmt ", Format(1, 0)}, {"data", data}}), -1,
       "its format is damaged (0 channels at 22050 Hz)"},
      {"an AVI", Riff("AVI ", {{"fmt ", Format(1)}, {"data", data}}), -1,
       "it is not a RIFF WAVE file"},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto format = ReadWaveFormat(c.bytes, &why);
    // For an extensible file the tag reported is the one inside the GUID, so 0xFFFE with subTag 1
    // comes back as 1.
    EXPECT_EQ(format ? format->tag : -1, c.tag) << c.what;
    // On success the reason has to stay empty.
    EXPECT_EQ(why, c.why) << c.what;
  }
  // Being accepted by ReadWaveFormat does not mean SDL reads the format: 0x31 is accepted above
  // and refused here.
  EXPECT_TRUE(SdlReadsWaveFormat(0x11));
  EXPECT_FALSE(SdlReadsWaveFormat(0x31));
}

TEST(SoundFiles, AnRmidFileHoldsItsStandardMidiFile) {
  // A 14-byte header and a 12-byte track. The track count in bytes 10 and 11 is big-endian, 1 *
  // 256 + 44 = 300, although one track follows, so the expected count can only come from the
  // header.
  const std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 1, 1,    44,   0,
                                    96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
  int tracks = 0;
  std::string why;
  const auto plain = FindStandardMidi(smf, &tracks, &why);
  ASSERT_TRUE(plain);
  // The result is a view into the input, not a copy, so the input has to outlive it.
  EXPECT_EQ(plain->data(), smf.data());
  EXPECT_EQ(tracks, 300);
  const std::vector<uint8_t> rmid = Riff("RMID", {{"LIST", {1}}, {"data", smf}});
  const auto inside = FindStandardMidi(rmid, &tracks, &why);
  ASSERT_TRUE(inside);
  EXPECT_EQ(std::vector<uint8_t>(inside->begin(), inside->end()), smf);
  // The data chunk said to run past the end: what is there.
  const std::vector<uint8_t> cut(rmid.begin(), rmid.end() - 12);
  // The 12 bytes cut off are the whole track; only the 14-byte MIDI header is left of the 26 bytes
  // the chunk claims.
  EXPECT_TRUE(FindStandardMidi(cut, &tracks, &why));
  std::vector<uint8_t> none = smf;
  none[10] = none[11] = 0;
  EXPECT_FALSE(FindStandardMidi(none, &tracks, &why));
  EXPECT_EQ(why, "it holds no tracks");
}

}  // namespace
}  // namespace twd3
