/*
 * Checks that ProbeSoundFile tells CD audio from other sound and reports where the samples lie.
 * Byte images are built in memory, some of them edited by hand, and probed through
 * MemoryImageFile; a table gives the kind, offset and size expected. A second pass probes headers
 * cut short, where the probe must still return true.
 */
#include "formats/sound_file.h"

#include <gtest/gtest.h>

#include "unit/formats/disc_fixtures.h"

namespace twd3 {
namespace {

using namespace disc_test;

TEST(SoundFile, CdAudioIsFoundInWaveAndAiffFiles) {
  const std::vector<uint8_t> pcm = AudioSectors(3, 1);
  std::vector<uint8_t> extensible = Wave(pcm);
  // WAVE_FORMAT_EXTENSIBLE naming PCM in its GUID, with a chunk before "data".
  extensible[16] = 40;
  // The tag is stored low byte first, so 0xfe, 0xff reads as 0xFFFE.
  extensible[20] = 0xfe;
  extensible[21] = 0xff;
  // The format chunk grows from 16 to 40 bytes, so the data chunk that began at 36 is set aside
  // and put back after the 24 new bytes and the 12-byte LIST chunk. The samples move from 44 to
  // 80.
  std::vector<uint8_t> tail(extensible.begin() + 36, extensible.end());
  extensible.resize(36);
  std::vector<uint8_t> more(24, 0);
  more[8] = 1;  // the GUID's first two bytes: PCM
  // The size field says 3 and leaves out the pad byte, so a reader has to round up to find the
  // next chunk.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  extensible = extensible + more + list + tail;
  std::vector<uint8_t> overstated = Wave(pcm);
  overstated[40] = overstated[41] = overstated[42] = overstated[43] = 0xff;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    SoundFileKind kind;
    uint64_t offset, size;
  } cases[] = {
      {"wave", Wave(pcm), SoundFileKind::kCdAudio, 44, pcm.size()},
      {"extensible", extensible, SoundFileKind::kCdAudio, 44 + 24 + 12, pcm.size()},
      {"data chunk larger than the file", overstated, SoundFileKind::kCdAudio, 44, pcm.size()},
      {"mono", Wave(pcm, 1), SoundFileKind::kOther, 44, pcm.size()},
      {"22 kHz", Wave(pcm, 2, 22050), SoundFileKind::kOther, 44, pcm.size()},
      {"aiff", Aiff(pcm), SoundFileKind::kCdAudioBigEndian, 54, pcm.size()},
      {"mp3", Bytes("ID3\x03\x00 and so on, long enough"), SoundFileKind::kOther, 0, 0},
      {"short", Bytes("RIFF"), SoundFileKind::kOther, 0, 0},
  };
  for (const auto& c : cases) {
    SoundFileLayout layout;
    std::string error;
    ASSERT_TRUE(ProbeSoundFile(*MemoryImageFile(c.bytes), layout, error)) << c.what;
    EXPECT_EQ(layout.kind, c.kind) << c.what;
    EXPECT_EQ(layout.dataOffset, c.offset) << c.what;
    EXPECT_EQ(layout.dataBytes, c.size) << c.what;
  }
  // Every cut of a header ends cleanly.
  for (const std::vector<uint8_t>& whole : {Wave(pcm), Aiff(pcm), extensible}) {
    for (size_t n = 0; n < 100; ++n) {
      SoundFileLayout layout;
      std::string error;
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
      EXPECT_TRUE(ProbeSoundFile(*MemoryImageFile(cut), layout, error));
      // The reported range may not reach past the cut, whatever size the header states.
      EXPECT_LE(layout.dataOffset + layout.dataBytes, n);
    }
  }
}

}  // namespace
}  // namespace twd3
