#include "formats/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace twd3 {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// Larger headers (the later versions of the format) only add fields after the first 40 bytes.
constexpr uint32_t kMaxHeaderSize = 1024;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kChannelMasks = 3;

uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// One colour channel of a 16- or 32-bit pixel, widened to eight bits by repeating its top bits
// (so that the brightest value of any width becomes 255).
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  static std::optional<Channel> FromMask(uint32_t mask) {
    Channel c;
    if (mask == 0) return c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    if (c.bits < 32 && (mask >> c.shift) != (uint32_t{1} << c.bits) - 1) return std::nullopt;
    return c;
  }

  uint8_t Expand(uint32_t pixel) const {
    if (bits == 0) return 0;
    uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    uint32_t r = v << (8 - bits);
    for (int s = bits; s < 8; s *= 2) r |= r >> s;
    return static_cast<uint8_t>(r);
  }
};

// The headers, the masks and the colour table lie within this many bytes of the start.
constexpr size_t kMaxHeadBytes = kFileHeaderSize + kMaxHeaderSize + 12 + 256 * 4;

// The file's bytes at rising offsets: its head kept, the rest taken from the reader as the rows
// come, the gaps between them passed over.
class BmpInput {
 public:
  explicit BmpInput(SequentialReader& in) : in_(in) {
    head_.resize(static_cast<size_t>(std::min<uint64_t>(in.Size(), kMaxHeadBytes)));
    read_ = in_.Read(head_);
    if (read_ < head_.size()) head_.clear();  // cut short: too small for any check to pass
  }
  std::span<const uint8_t> Head() const { return head_; }
  uint64_t Size() const { return in_.Size(); }

  // `out.size()` bytes from `at`, at or past the end of the bytes asked for before.
  bool ReadAt(uint64_t at, std::span<uint8_t> out) {
    if (at < read_ && read_ > head_.size()) return false;  // behind what was read
    if (at < read_) {
      const size_t kept = static_cast<size_t>(std::min<uint64_t>(read_ - at, out.size()));
      std::memcpy(out.data(), head_.data() + at, kept);
      out = out.subspan(kept);
      at += kept;
    }
    uint8_t gap[4096];
    while (read_ < at) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(at - read_, sizeof gap));
      if (in_.Read({gap, n}) != n) return false;
      read_ += n;
    }
    if (in_.Read(out) != out.size()) return false;
    read_ += out.size();
    return true;
  }

 private:
  SequentialReader& in_;
  std::vector<uint8_t> head_;
  uint64_t read_ = 0;
};

}  // namespace

std::optional<Picture> ReadBmp(std::span<const uint8_t> bytes) {
  SpanReader reader(bytes);
  return ReadBmpFrom(reader);
}

std::optional<Picture> ReadBmpFrom(SequentialReader& reader) {
  BmpInput input(reader);
  const uint64_t fileSize = input.Size();
  const std::span<const uint8_t> bytes = input.Head();
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return std::nullopt;
  const uint32_t pixelOffset = U32(bytes, 10);
  const uint32_t headerSize = U32(bytes, 14);
  const int64_t width = static_cast<int32_t>(U32(bytes, 18));
  const int64_t rawHeight = static_cast<int32_t>(U32(bytes, 22));
  const int bits = U16(bytes, 28);
  const uint32_t compression = U32(bytes, 30);
  const uint32_t coloursUsed = U32(bytes, 46);

  if (headerSize < kInfoHeaderSize || headerSize > kMaxHeaderSize) return std::nullopt;
  const bool topDown = rawHeight < 0;
  const int64_t height = topDown ? -rawHeight : rawHeight;
  if (!PictureSizeAllowed(width, height)) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return std::nullopt;
  }
  const bool masked = compression == kChannelMasks;
  if (compression != kUncompressed && !(masked && (bits == 16 || bits == 32))) return std::nullopt;

  // The colour table follows the header (and, behind the short header, the three masks).
  uint64_t tableStart = kFileHeaderSize + headerSize;
  if (masked && headerSize == kInfoHeaderSize) tableStart += 12;
  if (tableStart > fileSize) return std::nullopt;
  if (masked && bytes.size() < kFileHeaderSize + kInfoHeaderSize + 12) return std::nullopt;
  const uint32_t colourCount = bits <= 8 ? uint32_t{1} << bits : 0;
  uint32_t entries = 0;
  if (colourCount != 0) {
    if (coloursUsed > colourCount) return std::nullopt;
    entries = coloursUsed != 0 ? coloursUsed : colourCount;
  }
  const uint64_t tableEnd = tableStart + uint64_t{4} * entries;
  if (tableEnd > fileSize) return std::nullopt;

  // Pixels follow the colour table directly, as in every file with the short header; only the
  // longer headers are trusted to say where their pixels start.
  uint64_t pixelStart = tableEnd;
  if (headerSize > kInfoHeaderSize && pixelOffset >= tableEnd && pixelOffset < fileSize) {
    pixelStart = pixelOffset;
  }
  const uint64_t sourceStride = (static_cast<uint64_t>(bits) * width + 31) / 32 * 4;
  const uint64_t lastRowBytes = (static_cast<uint64_t>(bits) * width + 7) / 8;
  // The padding of the last row may be missing; anything more is a truncated file.
  if (fileSize - pixelStart < sourceStride * (height - 1) + lastRowBytes) return std::nullopt;

  std::array<uint8_t, 256 * 3> palette{};
  for (uint32_t i = 0; i < entries; ++i) {
    std::memcpy(&palette[i * 3], &bytes[tableStart + i * 4], 3);
  }
  Channel red, green, blue;
  if (bits == 16 || bits == 32) {
    uint32_t masks[3];
    if (masked) {
      masks[0] = U32(bytes, 54);
      masks[1] = U32(bytes, 58);
      masks[2] = U32(bytes, 62);
    } else if (bits == 16) {
      masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    } else {
      masks[0] = 0xff0000, masks[1] = 0x00ff00, masks[2] = 0x0000ff;
    }
    auto r = Channel::FromMask(masks[0]), g = Channel::FromMask(masks[1]),
         b = Channel::FromMask(masks[2]);
    if (!r || !g || !b) return std::nullopt;
    red = *r, green = *g, blue = *b;
  }

  Picture surface = Picture::Create(static_cast<int>(width), static_cast<int>(height));
  if (surface.Empty()) return std::nullopt;
  const int w = surface.width;
  // 24-bit rows go straight into the picture; the others through one row of the file.
  std::vector<uint8_t> fileRowBytes(bits == 24 ? 0 : static_cast<size_t>(lastRowBytes));
  for (int fileRow = 0; fileRow < surface.height; ++fileRow) {
    uint8_t* dst = surface.Row(topDown ? fileRow : surface.height - 1 - fileRow);
    const std::span<uint8_t> row =
        bits == 24 ? std::span<uint8_t>(dst, static_cast<size_t>(lastRowBytes)) : fileRowBytes;
    if (!input.ReadAt(pixelStart + sourceStride * fileRow, row)) return std::nullopt;
    const uint8_t* src = row.data();
    switch (bits) {
      case 24:
        break;
      case 32:
        for (int x = 0; x < w; ++x, src += 4, dst += 3) {
          uint32_t p = U32({src, 4}, 0);
          dst[0] = blue.Expand(p), dst[1] = green.Expand(p), dst[2] = red.Expand(p);
        }
        break;
      case 16:
        for (int x = 0; x < w; ++x, src += 2, dst += 3) {
          uint32_t p = U16({src, 2}, 0);
          dst[0] = blue.Expand(p), dst[1] = green.Expand(p), dst[2] = red.Expand(p);
        }
        break;
      default: {
        const int perByte = 8 / bits;
        const unsigned indexMask = (1u << bits) - 1;
        for (int x = 0; x < w; ++x, dst += 3) {
          const int shift = (perByte - 1 - x % perByte) * bits;
          const unsigned index = (src[x / perByte] >> shift) & indexMask;
          std::memcpy(dst, &palette[index * 3], 3);
        }
      }
    }
  }
  return surface;
}

}  // namespace twd3
