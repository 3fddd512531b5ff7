/*
 * Makes the disc images and sheets the tests read, either as byte vectors or as files in a
 * temporary folder. File systems come from genisoimage or are laid out record by record in a
 * TinyIso; RawMode1 wraps their sectors in raw ones, and operator+ appends tagged audio to form a
 * whole disc. The descriptor and header builders start from zeroed buffers and fill fixed offsets,
 * so a field not set stays zero. TinyIso's calls write straight into its sectors, and each Record
 * returns the position for the next.
 */
#include "unit/formats/disc_fixtures.h"

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace twd3::disc_test {

namespace {

// Keeps the low 16 bits of `v`; the shift binds tighter than the &.
void Le16(uint8_t* p, uint32_t v) {
  p[0] = v & 0xff;
  p[1] = v >> 8 & 0xff;
}
void Le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = v >> (8 * i) & 0xff;
}
void Be16(uint8_t* p, uint32_t v) {
  p[0] = v >> 8 & 0xff;
  p[1] = v & 0xff;
}
void Be32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = v >> (24 - 8 * i) & 0xff;
}
// ISO 9660 stores many numbers twice, little-endian then big-endian, in 8 bytes: 1 becomes 01 00
// 00 00 00 00 00 01.
void Both32(uint8_t* p, uint32_t v) {
  Le32(p, v);
  Be32(p + 4, v);
}
// For 0 to 99: 59 gives 5 * 16 + 9, which reads as 0x59.
uint8_t Bcd(int v) {
  return static_cast<uint8_t>(v / 10 * 16 + v % 10);
}

// Keeps spaces in a path from splitting the shell argument; the path itself must hold no single
// quote.
std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "twd3-disc-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and creates a folder with a
  // name not yet in use.
  path_ = mkdtemp(pattern.data());
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor, which would end the test program.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // Lets callers name files in folders that do not exist yet. An existing file is replaced, which
  // the tests use to rewrite a sheet for each case.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const fs::path& path, std::string_view text) {
  WriteFile(path, Bytes(text));
}

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the bytes unformatted, so white space survives. A file that cannot be opened gives an
  // empty vector.
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> MakeIso(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                             const std::string& options, std::string* log) {
  // Everything happens in this folder, which goes when the function returns; the image and the log
  // are therefore copied into memory before that.
  TempDir dir;
  const fs::path tree = dir / "tree";
  fs::create_directories(tree);
  for (const auto& [name, bytes] : files) {
    // A name ending in a slash makes an empty folder, and its bytes are ignored.
    if (!name.empty() && name.back() == '/') {
      fs::create_directories(tree / name);
    } else {
      WriteFile(tree / name, bytes);
    }
  }
  const fs::path iso = dir / "image.iso";
  const fs::path messages = dir / "log";
  // `options` stays unquoted so that the shell splits "-J -R" into two arguments. The volume label
  // is the one the mounting test looks for.
  const std::string command = "genisoimage -quiet -input-charset utf-8 -V TWD3TEST " + options +
                              " -o " + Quote(iso) + " " + Quote(tree) + " >" + Quote(messages) +
                              " 2>&1";
  if (std::system(command.c_str()) != 0) {
    if (log) {
      const std::vector<uint8_t> text = ReadWholeFile(messages);
      *log = command + "\n" + std::string(text.begin(), text.end());
    }
    return {};
  }
  return ReadWholeFile(iso);
}

std::vector<uint8_t> RawMode1(const std::vector<uint8_t>& iso, int32_t firstLba) {
  // A tail shorter than 2048 bytes is dropped.
  const size_t sectors = iso.size() / 2048;
  std::vector<uint8_t> raw(sectors * 2352);
  for (size_t i = 0; i < sectors; ++i) {
    uint8_t* s = raw.data() + i * 2352;
    // The sync pattern is a zero, ten 0xff and a zero; both zeros are already there.
    std::memset(s + 1, 0xff, 10);
    // Header addresses run 150 frames ahead of the LBA, at 75 a second. LBA 1000 gives 1150, which
    // is 0 minutes, 15 seconds, 25 frames, stored as 00 15 25 in BCD.
    const int address = firstLba + static_cast<int>(i) + 150;
    s[12] = Bcd(address / 4500);
    s[13] = Bcd(address / 75 % 60);
    s[14] = Bcd(address % 75);
    s[15] = 1;
    std::memcpy(s + 16, iso.data() + i * 2048, 2048);
  }
  return raw;
}

std::vector<uint8_t> AudioSectors(int sectors, int track) {
  std::vector<uint8_t> pcm(size_t(sectors) * 2352);
  for (int i = 0; i < sectors; ++i) {
    uint8_t* s = pcm.data() + size_t(i) * 2352;
    // Sector 79 of track 3 is tagged 30079. Keep the sector count below 10000, or tags run into
    // the next track's.
    const uint32_t tag = uint32_t(track * 10000 + i);
    Le32(s, tag);
    for (size_t b = 4; b < 2352; ++b) s[b] = static_cast<uint8_t>(b * 7 + tag);
  }
  return pcm;
}

// The casts come before the shifts so that a high top byte is not shifted into the sign of an int.
int32_t AudioTag(const uint8_t* s) {
  return int32_t(uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 |
                 uint32_t(s[3]) << 24);
}

std::vector<uint8_t> Wave(const std::vector<uint8_t>& pcm, int channels, int rate) {
  std::vector<uint8_t> w(44 + pcm.size());
  std::memcpy(w.data(), "RIFF", 4);
  // RIFF sizes leave out the first 8 bytes, so 44 bytes of header count as 36.
  Le32(&w[4], static_cast<uint32_t>(36 + pcm.size()));
  std::memcpy(&w[8], "WAVEfmt ", 8);
  Le32(&w[16], 16);
  Le16(&w[20], 1);
  Le16(&w[22], channels);
  Le32(&w[24], rate);
  Le32(&w[28], rate * channels * 2);
  Le16(&w[32], channels * 2);
  Le16(&w[34], 16);
  std::memcpy(&w[36], "data", 4);
  Le32(&w[40], static_cast<uint32_t>(pcm.size()));
  // With no samples, w[44] would be one past the end.
  if (!pcm.empty()) std::memcpy(&w[44], pcm.data(), pcm.size());
  return w;
}

std::vector<uint8_t> Aiff(const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> a(12 + 8 + 18 + 8 + 8);
  std::memcpy(a.data(), "FORM", 4);
  // `a` holds just the 54 header bytes at this point, so the sample bytes are added by hand. The
  // samples must come in whole 4-byte frames for the counts to agree.
  Be32(&a[4], static_cast<uint32_t>(a.size() - 8 + pcm.size()));
  std::memcpy(&a[8], "AIFFCOMM", 8);
  Be32(&a[16], 18);
  Be16(&a[20], 2);
  Be32(&a[22], static_cast<uint32_t>(pcm.size() / 4));
  Be16(&a[26], 16);
  const uint8_t rate[10] = {0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0};
  std::memcpy(&a[28], rate, 10);
  std::memcpy(&a[38], "SSND", 4);
  Be32(&a[42], static_cast<uint32_t>(8 + pcm.size()));
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    a.push_back(pcm[i + 1]);
    a.push_back(pcm[i]);
  }
  return a;
}

std::vector<uint8_t> Mds(const std::vector<MdsTrackSpec>& tracks, int32_t leadOut,
                         const std::string& fileName, bool wideName) {
  // Three lead-in blocks come before the tracks. With three tracks the extras start at 112 + 6 *
  // 80 = 592, the footer at 616 and the name at 632.
  const size_t blocks = tracks.size() + 3;
  const size_t extrasAt = kMdsTracksAt + blocks * kMdsTrackBytes;
  const size_t footerAt = extrasAt + tracks.size() * 8;
  const size_t nameAt = footerAt + 16;
  std::vector<uint8_t> d(nameAt);
  std::memcpy(d.data(), "MEDIA DESCRIPTOR", 16);
  d[16] = 1;
  d[17] = 3;
  Le16(&d[0x14], 1);
  Le32(&d[0x50], kMdsSessionAt);
  // `s` and the later `b` point into `d`, so they may be used only until the name is appended,
  // which can move the buffer.
  uint8_t* s = &d[kMdsSessionAt];
  Le32(s, static_cast<uint32_t>(-150));
  Le32(s + 4, static_cast<uint32_t>(leadOut));
  Le16(s + 8, 1);
  s[10] = static_cast<uint8_t>(blocks);
  s[11] = 3;
  Le16(s + 12, 1);
  Le16(s + 14, static_cast<uint32_t>(tracks.size()));
  Le32(s + 20, kMdsTracksAt);
  for (int i = 0; i < 3; ++i)
    d[kMdsTracksAt + i * kMdsTrackBytes + 4] = static_cast<uint8_t>(0xa0 + i);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const MdsTrackSpec& t = tracks[i];
    uint8_t* b = &d[kMdsTracksAt + (i + 3) * kMdsTrackBytes];
    b[0] = t.mode;
    b[1] = t.subchannel;
    b[2] = (t.mode & 0x0f) == 0x09 ? 0x10 : 0x14;
    b[4] = static_cast<uint8_t>(t.point);
    // The same 150-frame shift as in RawMode1, but stored as plain binary, not BCD.
    const uint32_t address = t.startSector + 150;
    b[9] = static_cast<uint8_t>(address / 4500);
    b[10] = static_cast<uint8_t>(address / 75 % 60);
    b[11] = static_cast<uint8_t>(address % 75);
    Le32(b + 12, static_cast<uint32_t>(extrasAt + i * 8));
    Le16(b + 16, t.sectorSize);
    Le32(b + 36, t.startSector);
    Le32(b + 40, static_cast<uint32_t>(t.startOffset));
    Le32(b + 44, static_cast<uint32_t>(t.startOffset >> 32));
    Le32(b + 48, 1);
    // The tracks share one footer, and so one image file.
    Le32(b + 52, static_cast<uint32_t>(footerAt));
    Le32(&d[extrasAt + i * 8], t.pregap);
    Le32(&d[extrasAt + i * 8 + 4], t.length);
  }
  Le32(&d[footerAt], static_cast<uint32_t>(nameAt));
  Le32(&d[footerAt + 4], wideName ? 1 : 0);
  for (char c : fileName) {
    d.push_back(static_cast<uint8_t>(c));
    // A zero high byte makes UTF-16LE of ASCII names only.
    if (wideName) d.push_back(0);
  }
  d.push_back(0);
  if (wideName) d.push_back(0);
  return d;
}

TinyIso::TinyIso(int sectors) : bytes_(size_t(sectors) * 2048) {}

// Needs at least 18 sectors, since Sector does not check its argument.
void TinyIso::Volume(uint32_t rootLba, uint32_t rootBytes) {
  uint8_t* p = Sector(16);
  p[0] = 1;
  std::memcpy(p + 1, "CD001", 5);
  p[6] = 1;
  std::memset(p + 40, ' ', 32);
  std::memcpy(p + 40, "TINY", 4);
  Both32(p + 80, static_cast<uint32_t>(bytes_.size() / 2048));
  Le16(p + 128, 2048);
  Be16(p + 130, 2048);
  // The root's directory record sits inside the descriptor: 34 bytes, with a one-byte name that is
  // zero.
  uint8_t* r = p + 156;
  r[0] = 34;
  Both32(r + 2, rootLba);
  Both32(r + 10, rootBytes);
  r[25] = 2;
  r[32] = 1;
  uint8_t* t = Sector(17);
  t[0] = 255;
  std::memcpy(t + 1, "CD001", 5);
  t[6] = 1;
}

size_t TinyIso::Record(uint32_t dirLba, size_t at, uint32_t extent, uint32_t bytes, uint8_t flags,
                       std::string_view name, const std::vector<uint8_t>& systemUse) {
  // A name of even length gets a pad byte so that what follows starts at an even offset, and the
  // total is made even too: "." with a 7-byte entry is 33 + 1 + 7 = 41, rounded to 42. The length
  // is stored in one byte, so keep it to 255.
  size_t len = 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0) + systemUse.size();
  len += len % 2;
  uint8_t* r = Sector(dirLba) + at;
  r[0] = static_cast<uint8_t>(len);
  Both32(r + 2, extent);
  Both32(r + 10, bytes);
  r[25] = flags;
  r[28] = 1;
  r[31] = 1;
  r[32] = static_cast<uint8_t>(name.size());
  std::memcpy(r + 33, name.data(), name.size());
  const size_t su = 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0);
  if (!systemUse.empty()) std::memcpy(r + su, systemUse.data(), systemUse.size());
  return at + len;
}

size_t TinyIso::Dots(uint32_t dirLba, uint32_t dirBytes, uint32_t parentLba,
                     const std::vector<uint8_t>& systemUse) {
  // The explicit length is needed because the name is a zero byte, which a plain C string would
  // drop. The parent's size is written as one sector.
  size_t at = Record(dirLba, 0, dirLba, dirBytes, 2, std::string_view("\0", 1), systemUse);
  return Record(dirLba, at, parentLba, 2048, 2, std::string_view("\1", 1));
}

std::vector<uint8_t> SuspSp() {
  return {'S', 'P', 7, 1, 0xbe, 0xef, 0};
}

std::vector<uint8_t> SuspNm(std::string_view name) {
  // The length byte counts the 5 bytes of header, so a name may have up to 250 characters.
  std::vector<uint8_t> e(5 + name.size());
  e[0] = 'N';
  e[1] = 'M';
  e[2] = static_cast<uint8_t>(e.size());
  e[3] = 1;
  if (!name.empty()) std::memcpy(e.data() + 5, name.data(), name.size());
  return e;
}

// Says where further entries continue: a block, an offset in it and a length, each in both byte
// orders, 4 + 3 * 8 = 28 bytes.
std::vector<uint8_t> SuspCe(uint32_t block, uint32_t offset, uint32_t length) {
  std::vector<uint8_t> e(28);
  e[0] = 'C';
  e[1] = 'E';
  e[2] = 28;
  e[3] = 1;
  Both32(&e[4], block);
  Both32(&e[12], offset);
  Both32(&e[20], length);
  return e;
}

std::vector<uint8_t> SuspCl(uint32_t lba) {
  std::vector<uint8_t> e(12);
  e[0] = 'C';
  e[1] = 'L';
  e[2] = 12;
  e[3] = 1;
  Both32(&e[4], lba);
  return e;
}

// Lives in this namespace and not in std, so lookup by argument type does not find it; callers
// need a using directive.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  const size_t at = a.size();
  a.resize(at + b.size());
  if (!b.empty()) std::memcpy(a.data() + at, b.data(), b.size());
  return a;
}

fs::path MakeDiscWithScript(const fs::path& script, const fs::path& dir, const fs::path& game,
                            const std::vector<int>& audioSectors) {
  std::string command = "python3 '" + script.string() + "' '" + game.string() + "' '" +
                        (dir / "disc.cue").string() + "'";
  // The waves are passed in track order, and numbering starts at 2 because the data track is 1.
  for (size_t i = 0; i < audioSectors.size(); ++i) {
    const fs::path wave = dir / ("track" + std::to_string(i + 2) + ".wav");
    WriteFile(wave, Wave(AudioSectors(audioSectors[i], static_cast<int>(i) + 2)));
    command += " '" + wave.string() + "'";
  }
  if (std::system(command.c_str()) != 0) return {};
  return dir / "disc.cue";
}

}  // namespace twd3::disc_test
