#include "formats/image_decoders.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace twd3 {

namespace {

std::optional<Picture> Blank(int64_t width, int64_t height) {
  if (!PictureSizeAllowed(width, height)) return std::nullopt;
  return Picture::Create(static_cast<int>(width), static_cast<int>(height));
}

uint8_t* RowOf(Picture& picture, int y) {
  return picture.pixels.data() + static_cast<size_t>(picture.height - 1 - y) * picture.stride;
}

// ---- JPEG ----

// A progressive file may hold thousands of tiny scans; real pictures have a dozen at most.
constexpr int kMaxJpegScans = 1000;

struct JpegErrors {
  jpeg_error_mgr manager;
  jmp_buf escape;
};

[[noreturn]] void JpegEscape(j_common_ptr info) {
  longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

void JpegMessage(j_common_ptr info, int level) {
  // Compressed data that ends early, at the end of the file or at the next marker, would be
  // filled up with grey: treat the file as broken instead.
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegEscape(info);
}

void JpegProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxJpegScans) JpegEscape(info);
}

void CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgr[0] = static_cast<uint8_t>(y * k / 255);
    bgr[1] = static_cast<uint8_t>(m * k / 255);
    bgr[2] = static_cast<uint8_t>(c * k / 255);
  }
}

// The file as the library asks for it, a buffer at a time; its end is an error, as the
// library's own memory source makes it (JpegMessage escapes).
struct JpegSource {
  jpeg_source_mgr manager;
  SequentialReader* reader;
  JOCTET buffer[16384];
};

boolean JpegFill(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegSource*>(info->src);
  size_t n = source->reader->Read(source->buffer);
  if (n == 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    source->buffer[0] = 0xff;
    source->buffer[1] = JPEG_EOI;
    n = 2;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = n;
  return TRUE;
}

void JpegSkip(j_decompress_ptr info, long count) {
  jpeg_source_mgr& manager = *info->src;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    JpegFill(info);
  }
  if (count <= 0) return;
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= static_cast<size_t>(count);
}

// Kept free of objects with destructors: the library leaves it by longjmp.
bool DecodeJpegInto(SequentialReader& reader, std::optional<Picture>* out,
                    std::vector<uint8_t>* scratch) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  jpeg_progress_mgr progress;
  JpegSource source;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegEscape;
  errors.manager.emit_message = JpegMessage;
  errors.manager.output_message = [](j_common_ptr) {};
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = 512L << 20;
  progress.progress_monitor = JpegProgress;
  info.progress = &progress;
  source.reader = &reader;
  source.manager.next_input_byte = nullptr;
  source.manager.bytes_in_buffer = 0;
  source.manager.init_source = [](j_decompress_ptr) {};
  source.manager.fill_input_buffer = JpegFill;
  source.manager.skip_input_data = JpegSkip;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = [](j_decompress_ptr) {};
  info.src = &source.manager;
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  *out = Blank(info.image_width, info.image_height);
  if (!*out) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  Picture& picture = **out;
  if (static_cast<int>(info.output_width) != picture.width ||
      static_cast<int>(info.output_height) != picture.height ||
      info.output_components != (cmyk ? 4 : 3)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (cmyk) scratch->resize(static_cast<size_t>(picture.width) * 4);
  while (info.output_scanline < info.output_height) {
    uint8_t* row = RowOf(picture, static_cast<int>(info.output_scanline));
    JSAMPROW target = cmyk ? scratch->data() : row;
    if (jpeg_read_scanlines(&info, &target, 1) != 1) {
      jpeg_destroy_decompress(&info);
      return false;
    }
    if (cmyk) CmykRowToBgr(scratch->data(), row, picture.width, info.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// ---- GIF ----

// The file's blocks are walked here rather than by giflib, whose reader refuses LZW code sizes
// above 8 although the format lets codes start at up to 12 bits (a code size of 11).
class GifInput {
 public:
  explicit GifInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // The next `n` bytes; once the file has fewer, nothing from here on (so of several values read
  // in a row, the last one tells whether all are there).
  std::optional<std::span<const uint8_t>> Take(size_t n) {
    if (failed_ || n > bytes_.size() - position_) {
      failed_ = true;
      return std::nullopt;
    }
    std::span<const uint8_t> taken = bytes_.subspan(position_, n);
    position_ += n;
    return taken;
  }
  std::optional<int> Byte() {
    std::optional<std::span<const uint8_t>> b = Take(1);
    if (!b) return std::nullopt;
    return (*b)[0];
  }
  std::optional<int> Word() {
    std::optional<std::span<const uint8_t>> b = Take(2);
    if (!b) return std::nullopt;
    return (*b)[0] | (*b)[1] << 8;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

// Red, green, blue for each of `count` entries, inside the file.
struct GifPalette {
  std::span<const uint8_t> rgb;
  int count = 0;
};

// A palette whose presence and size a packed field gives (its bit 7 and its low three bits).
std::optional<GifPalette> ReadGifPalette(GifInput& in, int packed) {
  if ((packed & 0x80) == 0) return GifPalette{};
  const int count = 2 << (packed & 7);
  std::optional<std::span<const uint8_t>> rgb = in.Take(static_cast<size_t>(count) * 3);
  if (!rgb) return std::nullopt;
  return GifPalette{*rgb, count};
}

// Sub-blocks up to the empty one that closes them, joined into `data` (or passed over without
// it); false for a file that ends before that block.
bool ReadGifSubBlocks(GifInput& in, std::vector<uint8_t>* data) {
  for (;;) {
    std::optional<int> size = in.Byte();
    if (!size) return false;
    if (*size == 0) return true;
    std::optional<std::span<const uint8_t>> block = in.Take(static_cast<size_t>(*size));
    if (!block) return false;
    if (data != nullptr) data->insert(data->end(), block->begin(), block->end());
  }
}

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  GifPalette palette;
};

void PutGifColour(uint8_t* pixel, const GifPalette& palette, int index) {
  if (index >= palette.count) return;  // stays as it is
  const uint8_t* colour = palette.rgb.data() + static_cast<size_t>(index) * 3;
  pixel[0] = colour[2];
  pixel[1] = colour[1];
  pixel[2] = colour[0];
}

constexpr int kLzwCodes = 4096;

// Decodes GIF LZW data, handing each pixel's palette index to `put` until it returns false. A
// full table is kept until a clear code, as the format allows. Data that ends, an end code or a
// code not defined yet stop the decoding, keeping what came before.
template <typename Put>
void DecodeGifLzw(std::span<const uint8_t> data, int minimumCodeSize, Put put) {
  const int clear = 1 << minimumCodeSize;
  const int end = clear + 1;
  // A defined code's string is the string of `prefix` followed by `last`.
  std::array<uint16_t, kLzwCodes> prefix{};
  std::array<uint16_t, kLzwCodes> last{};
  std::array<uint16_t, kLzwCodes> string{};
  int width = minimumCodeSize + 1;
  int next = clear + 2;
  int previous = -1;
  const size_t bits = data.size() * 8;
  for (size_t bit = 0; bits - bit >= static_cast<size_t>(width);) {
    const size_t at = bit / 8;
    uint32_t window = data[at];
    if (at + 1 < data.size()) window |= uint32_t{data[at + 1]} << 8;
    if (at + 2 < data.size()) window |= uint32_t{data[at + 2]} << 16;
    const int code = static_cast<int>(window >> (bit % 8)) & ((1 << width) - 1);
    bit += width;
    if (code == clear) {
      width = minimumCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (code == end || code > next || (code == next && previous < 0)) return;
    // The string is unwound last index first. The code about to be defined stands for the
    // previous string plus that string's first index, which is only known at the end.
    const bool aboutToBeDefined = code == next;
    int length = 0;
    int walk = code;
    if (aboutToBeDefined) {
      string[length++] = 0;
      walk = previous;
    }
    while (walk > end) {
      string[length++] = last[walk];
      walk = prefix[walk];  // always a smaller code, so at most 4096 indices in all
    }
    const uint16_t first = static_cast<uint16_t>(walk);
    string[length++] = first;
    if (aboutToBeDefined) string[0] = first;
    if (previous >= 0 && next < kLzwCodes) {
      prefix[next] = static_cast<uint16_t>(previous);
      last[next] = first;
      ++next;
    }
    if (next >= (1 << width) && width < 12) ++width;
    previous = code;
    for (int i = length - 1; i >= 0; --i) {
      if (!put(string[i])) return;
    }
  }
}

// Paints the frame's pixels onto the picture in the order the data delivers them.
void PutGifFrame(std::span<const uint8_t> data, int minimumCodeSize, const GifFrame& frame,
                 Picture& picture) {
  // Interlaced frames arrive in four passes: every 8th row from 0, from 4, every 4th from 2,
  // every 2nd from 1.
  static constexpr int kPassStart[4] = {0, 4, 2, 1};
  static constexpr int kPassStep[4] = {8, 8, 4, 2};
  std::vector<int> rows;
  const int passes = frame.interlaced ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.interlaced ? kPassStart[pass] : 0;
    const int step = frame.interlaced ? kPassStep[pass] : 1;
    for (int y = start; y < frame.height; y += step) rows.push_back(frame.top + y);
  }
  size_t row = 0;
  int x = 0;
  uint8_t* target = RowOf(picture, rows[0]) + static_cast<size_t>(frame.left) * 3;
  DecodeGifLzw(data, minimumCodeSize, [&](int index) {
    PutGifColour(target + x * 3, frame.palette, index);
    if (++x < frame.width) return true;
    x = 0;
    if (++row == rows.size()) return false;
    target = RowOf(picture, rows[row]) + static_cast<size_t>(frame.left) * 3;
    return true;
  });
}

// ---- PNG ----

// Longer chunks are refused, as by the library's usual build, whatever this build of it says.
constexpr png_alloc_size_t kMaxPngChunk = 8 << 20;

void PngRead(png_structp png, png_bytep out, size_t wanted) {
  auto* reader = static_cast<SequentialReader*>(png_get_io_ptr(png));
  if (reader->Read({out, wanted}) != wanted) png_error(png, "file ends early");
}

[[noreturn]] void PngEscape(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

// Each pixel of a blue, green, red, alpha row over black, rounded to the nearest level.
void ComposeOverBlack(const uint8_t* bgra, uint8_t* bgr, int width) {
  for (int x = 0; x < width; ++x, bgra += 4, bgr += 3) {
    const unsigned alpha = bgra[3];
    for (int c = 0; c < 3; ++c) bgr[c] = static_cast<uint8_t>((bgra[c] * alpha + 127) / 255);
  }
}

// Kept free of objects with destructors: the library leaves it by longjmp. Samples are taken as
// stored, whatever gAMA, sRGB or iCCP say, as the viewers of the time showed them; 16-bit ones
// keep their high byte.
bool DecodePngInto(SequentialReader& reader, std::optional<Picture>* out,
                   std::vector<uint8_t>* scratch, std::vector<png_bytep>* rows) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngEscape, PngIgnoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, PngRead);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(png, kMaxPngChunk);
  // Only IHDR, PLTE, tRNS and IDAT matter; the rest is skipped unread, checksums still checked.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  *out = Blank(png_get_image_width(png, info), png_get_image_height(png, info));
  if (!*out) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_tRNS_to_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  Picture& picture = **out;
  const int channels = png_get_channels(png, info);
  if (png_get_bit_depth(png, info) != 8 || (channels != 3 && channels != 4) ||
      png_get_rowbytes(png, info) != static_cast<size_t>(picture.width) * channels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const size_t alphaStride = static_cast<size_t>(picture.width) * 4;
  if (channels == 4 && passes == 1) {
    // Composed a row at a time as the rows come: no second picture of four bytes a pixel.
    scratch->resize(alphaStride);
    for (int y = 0; y < picture.height; ++y) {
      png_read_row(png, scratch->data(), nullptr);
      ComposeOverBlack(scratch->data(), RowOf(picture, y), picture.width);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  if (channels == 4) scratch->resize(alphaStride * picture.height);
  rows->resize(static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    (*rows)[y] = channels == 4 ? scratch->data() + alphaStride * y : RowOf(picture, y);
  }
  png_read_image(png, rows->data());
  png_destroy_read_struct(&png, &info, nullptr);
  if (channels == 4) {
    for (int y = 0; y < picture.height; ++y) {
      ComposeOverBlack((*rows)[y], RowOf(picture, y), picture.width);
    }
  }
  return true;
}

}  // namespace

ImageFormat DetectImageFormat(std::span<const uint8_t> bytes) {
  auto starts = [&](std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return ImageFormat::kPng;
  if (starts("\xff\xd8\xff")) return ImageFormat::kJpeg;
  if (starts("GIF87a") || starts("GIF89a")) return ImageFormat::kGif;
  if (starts("BM")) return ImageFormat::kBmp;
  return ImageFormat::kUnknown;
}

ImageFormat FormatOfPlugin(std::string_view pluginFile) {
  size_t slash = pluginFile.find_last_of("\\/");
  if (slash != std::string_view::npos) pluginFile.remove_prefix(slash + 1);
  std::string lower(pluginFile);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (lower.find("jpeg") != std::string::npos || lower.find("jpg") != std::string::npos) {
    return ImageFormat::kJpeg;
  }
  if (lower.find("gif") != std::string::npos) return ImageFormat::kGif;
  if (lower.find("png") != std::string::npos) return ImageFormat::kPng;
  if (lower.find("bmp") != std::string::npos) return ImageFormat::kBmp;
  return ImageFormat::kUnknown;
}

std::optional<Picture> DecodeJpeg(std::span<const uint8_t> bytes) {
  SpanReader reader(bytes);
  return DecodeJpegFrom(reader);
}

std::optional<Picture> DecodeJpegFrom(SequentialReader& reader) {
  std::optional<Picture> picture;
  std::vector<uint8_t> scratch;
  if (reader.Size() == 0 || !DecodeJpegInto(reader, &picture, &scratch)) return std::nullopt;
  return picture;
}

std::optional<Picture> DecodeGifFrom(SequentialReader& reader) {
  std::vector<uint8_t> bytes(static_cast<size_t>(reader.Size()));
  if (reader.Read(bytes) != bytes.size()) return std::nullopt;
  return DecodeGif(bytes);
}

std::optional<Picture> DecodeGif(std::span<const uint8_t> bytes) {
  GifInput in(bytes);
  // The version is not checked: both have the same blocks.
  std::optional<std::span<const uint8_t>> signature = in.Take(6);
  if (!signature || std::memcmp(signature->data(), "GIF", 3) != 0) return std::nullopt;
  const std::optional<int> screenWidth = in.Word(), screenHeight = in.Word();
  const std::optional<int> screenPacked = in.Byte(), background = in.Byte(), aspect = in.Byte();
  if (!aspect) return std::nullopt;
  const std::optional<GifPalette> global = ReadGifPalette(in, *screenPacked);
  if (!global) return std::nullopt;
  for (;;) {
    const std::optional<int> record = in.Byte();
    if (!record || *record == 0x3b) return std::nullopt;  // no frame at all
    if (*record == 0x21) {
      if (!in.Byte() || !ReadGifSubBlocks(in, nullptr)) return std::nullopt;
      continue;
    }
    if (*record != 0x2c) return std::nullopt;
    const std::optional<int> left = in.Word(), top = in.Word(), width = in.Word(),
                             height = in.Word(), packed = in.Byte();
    if (!packed) return std::nullopt;
    const std::optional<GifPalette> local = ReadGifPalette(in, *packed);
    if (!local) return std::nullopt;
    const GifFrame frame{
        *left, *top, *width, *height, (*packed & 0x40) != 0, local->count > 0 ? *local : *global};
    if (!PictureSizeAllowed(frame.width, frame.height) || frame.palette.count == 0) {
      return std::nullopt;
    }
    const std::optional<int> minimumCodeSize = in.Byte();
    std::vector<uint8_t> data;
    if (!minimumCodeSize || !ReadGifSubBlocks(in, &data)) return std::nullopt;
    // Codes have 12 bits at most, and the first ones one bit more than this.
    if (*minimumCodeSize > 11) return std::nullopt;
    // A frame reaching past the logical screen widens it, as viewers do.
    const int64_t pictureWidth = std::max<int64_t>(*screenWidth, int64_t{frame.left} + frame.width);
    const int64_t pictureHeight =
        std::max<int64_t>(*screenHeight, int64_t{frame.top} + frame.height);
    std::optional<Picture> picture = Blank(pictureWidth, pictureHeight);
    if (!picture) return std::nullopt;
    if (*background < global->count) {
      uint8_t colour[3] = {0, 0, 0};
      PutGifColour(colour, *global, *background);
      uint8_t* first = RowOf(*picture, 0);
      for (int x = 0; x < picture->width; ++x) std::memcpy(first + x * 3, colour, 3);
      for (int y = 1; y < picture->height; ++y) {
        std::memcpy(RowOf(*picture, y), first, static_cast<size_t>(picture->width) * 3);
      }
    }
    PutGifFrame(data, *minimumCodeSize, frame, *picture);
    return picture;
  }
}

std::optional<Picture> DecodePng(std::span<const uint8_t> bytes) {
  SpanReader reader(bytes);
  return DecodePngFrom(reader);
}

std::optional<Picture> DecodePngFrom(SequentialReader& reader) {
  std::optional<Picture> picture;
  std::vector<uint8_t> scratch;
  std::vector<png_bytep> rows;
  if (!DecodePngInto(reader, &picture, &scratch, &rows)) return std::nullopt;
  return picture;
}

}  // namespace twd3
