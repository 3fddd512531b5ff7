/*
 * Encodes pictures and archives into byte vectors that tests write to a game folder or hand to a
 * decoder. libpng, libjpeg, giflib and libarchive do the work where a regular file is wanted, and
 * append to the vector or fill a buffer that is copied into it. BMP files and the GIFs of
 * GifWithLzw are laid out byte by byte, so a test can give them headers or compressed data that
 * contradict the picture. GifRowOrder serves both GIF writers, which therefore store the rows of
 * an interlaced frame in the same order.
 */
#include "support/test_pictures.h"

#include <archive.h>
#include <archive_entry.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace twd3::testing {

namespace {

// Stores the low 16 bits in little-endian order, so 0x1234 becomes 34 12. The bytes at `at` and
// `at + 1` must already exist, since nothing here grows the vector.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // Lowest byte first: 640 (0x280) is stored as 80 02 00 00.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The rows of a GIF frame in the order the file stores them.
std::vector<int> GifRowOrder(int height, bool interlaced) {
  std::vector<int> order;
  if (interlaced) {
    // Four passes, each with its own first row and step. A height of 10 gives 0 8, then 4, then 2
    // 6, then 1 3 5 7 9. In a low frame a pass whose first row lies below the picture adds
    // nothing.
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p) {
      for (int y = starts[p]; y < height; y += steps[p]) order.push_back(y);
    }
  } else {
    for (int y = 0; y < height; ++y) order.push_back(y);
  }
  return order;
}

}  // namespace

Surface Gradient(int width, int height) {
  Surface s = Surface::Create(width, height);
  for (int y = 0; y < height; ++y) {
    // Red and green wrap at 256, so pixels are distinct only up to 256x256: (256, 0) has the
    // colour of (0, 0).
    for (int x = 0; x < width; ++x) SetPixel(s, x, y, {x & 255, y & 255, (x + y) & 255});
  }
  return s;
}

std::vector<uint8_t> MakeBmp(const BmpLayout& request) {
  // The 14-byte file header comes before the info header, so the usual 40-byte header puts the
  // table at byte 54.
  const uint32_t tableStart = 14 + request.headerSize;
  // The pixels are appended behind the block sized below, whatever offset is written. A larger
  // pixelOffset therefore leaves zero bytes before them, and one that is too small points into the
  // header or the table.
  const uint32_t offset =
      request.pixelOffset.value_or(tableStart + static_cast<uint32_t>(request.table.size()));
  // Room for the 40-byte header fields even when the header claims to be shorter.
  std::vector<uint8_t> file(std::max<size_t>({54, tableStart + request.table.size(), offset}), 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 10, offset);
  Put32(file, 14, request.headerSize);
  Put32(file, 18, static_cast<uint32_t>(request.width));
  // The cast keeps the bits of a negative height, which is how a BMP marks rows stored top-down.
  Put32(file, 22, static_cast<uint32_t>(request.height));
  Put16(file, 26, 1);
  Put16(file, 28, request.bits);
  Put32(file, 30, request.compression);
  // Taken from the bytes given, not from width and height, so a header can claim 100000x100000
  // while this field is 0.
  Put32(file, 34, static_cast<uint32_t>(request.pixels.size()));
  Put32(file, 46, request.coloursUsed);
  // Copied after the header fields, so a short header lets the table overwrite them: with
  // headerSize 12 it starts at byte 26, over the plane and bit counts.
  std::copy(request.table.begin(), request.table.end(), file.begin() + tableStart);
  file.insert(file.end(), request.pixels.begin(), request.pixels.end());
  // The file size can be filled in only now that the pixels are appended.
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  return file;
}

std::vector<uint8_t> BmpOf(const Picture& s) {
  BmpLayout request;
  request.width = s.width;
  request.height = s.height;
  request.pixels = s.pixels;  // already bottom-up with padded rows
  return MakeBmp(request);
}

std::vector<uint8_t> PngOf(const Picture& s) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s.width);
  image.height = static_cast<png_uint_32>(s.height);
  image.format = PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports how many bytes it needs. The negative stride says that
  // the rows lie bottom-up in memory, and its size includes the row padding.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, s.pixels.data(), -s.stride, nullptr)) {
    throw std::runtime_error("png size");
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, s.pixels.data(), -s.stride,
                                 nullptr)) {
    throw std::runtime_error("png write");
  }
  // The second call sets `size` to the bytes really written, so the vector is cut to that.
  out.resize(size);
  return out;
}

std::vector<uint8_t> PngWithAlpha(int width, int height, Rgb colour, uint8_t alpha) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i) {
    rgba.insert(rgba.end(), {static_cast<uint8_t>(colour.red), static_cast<uint8_t>(colour.green),
                             static_cast<uint8_t>(colour.blue), alpha});
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A stride of 0 means rows packed without padding, which is how the loop above filled `rgba`.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

std::vector<uint8_t> MakePng(const PngLayout& request) {
  // Samples per pixel, indexed by the PNG colour type that PngColour holds. Types 1 and 5 do not
  // exist, so their entries are 0 and are not reached through the enum.
  static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  const int channels = kChannels[static_cast<int>(request.colour)];
  const size_t rowBytes = static_cast<size_t>(request.width) * channels * (request.bitDepth / 8);
  // The samples must fill the picture exactly, because libpng reads through bare row pointers and
  // would run past a short buffer. A 2x2 RGB picture of 16 bits has rows of 12 bytes and needs 12
  // samples, 24 bytes.
  if ((request.bitDepth != 8 && request.bitDepth != 16) ||
      request.samples.size() * (request.bitDepth / 8) != rowBytes * request.height) {
    throw std::runtime_error("png layout");
  }
  std::vector<uint8_t> stored;
  for (uint16_t sample : request.samples) {
    // PNG stores 16-bit samples high byte first, so 0x1234 becomes 12 34. At 8 bits only the low
    // byte is kept.
    if (request.bitDepth == 16) stored.push_back(static_cast<uint8_t>(sample >> 8));
    stored.push_back(static_cast<uint8_t>(sample));
  }
  std::vector<png_bytep> rows;
  // These pointers lead into `stored`, which must not grow from here on.
  for (int y = 0; y < request.height; ++y) rows.push_back(stored.data() + y * rowBytes);

  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, nullptr,
      [](png_structp, png_const_charp message) {
        // A libpng error handler must not return. Ending the process here means that no setjmp is
        // needed around the calls below.
        std::fprintf(stderr, "MakePng: %s\n", message);
        std::abort();
      },
      nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(request.width),
               static_cast<png_uint_32>(request.height), request.bitDepth,
               static_cast<int>(request.colour),
               request.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (request.gamma) png_set_gAMA(png, info, *request.gamma);
  std::vector<png_color> palette;
  for (const Rgb& c : request.palette) {
    palette.push_back({static_cast<png_byte>(c.red), static_cast<png_byte>(c.green),
                       static_cast<png_byte>(c.blue)});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!request.opacity.empty()) {
    // Entry i is the opacity of palette index i; indices past the end of a shorter list are
    // opaque.
    png_set_tRNS(png, info, request.opacity.data(), static_cast<int>(request.opacity.size()),
                 nullptr);
  }
  // Writes the chunks that precede the image data, so gamma, palette and opacity have to be set
  // before it.
  png_write_info(png, info);
  png_write_image(png, rows.data());  // interlaces by itself
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

std::vector<uint8_t> WriteJpeg(int width, int height, int components, J_COLOR_SPACE space,
                               int quality, const std::vector<const uint8_t*>& rows) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error handler must be in place before jpeg_create_compress, which can already report
  // errors. The standard one prints the message and exits the process.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and may replace it as it grows, so pointer and size are final
  // only after jpeg_finish_compress. The caller then owns the buffer, which is why it is copied
  // and freed below.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = space;
  // The defaults depend on in_color_space, which must be set first; the quality then adjusts the
  // tables they install.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (const uint8_t* row : rows) {
    JSAMPROW r = const_cast<JSAMPROW>(row);
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

std::vector<uint8_t> JpegOf(const Picture& s, int quality) {
  std::vector<const uint8_t*> rows;
  for (int y = 0; y < s.height; ++y) rows.push_back(s.Row(y));
  // JCS_EXT_BGR, an extension of libjpeg-turbo, takes the bytes in the order blue, green, red in
  // which the picture holds them, so no row is converted.
  return WriteJpeg(s.width, s.height, 3, JCS_EXT_BGR, quality, rows);
}

std::vector<uint8_t> GrayJpegOf(int width, int height, uint8_t grey) {
  std::vector<uint8_t> row(static_cast<size_t>(width), grey);
  // Every entry points to the same row, since all rows are equal.
  std::vector<const uint8_t*> rows(static_cast<size_t>(height), row.data());
  return WriteJpeg(width, height, 1, JCS_GRAYSCALE, 100, rows);
}

std::vector<uint8_t> MakeGif(const GifLayout& request) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int n) {
        // giflib hands back the vector through UserData, and takes any return value other than n
        // as a failed write.
        auto* o = static_cast<std::vector<uint8_t>*>(g->UserData);
        o->insert(o->end(), data, data + n);
        return n;
      },
      &error);
  std::vector<GifColorType> colours;
  for (const Rgb& c : request.palette) {
    colours.push_back({static_cast<GifByteType>(c.red), static_cast<GifByteType>(c.green),
                       static_cast<GifByteType>(c.blue)});
  }
  // giflib makes a map only for a power of two of colours, hence the rule for GifLayout's palette.
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  EGifPutScreenDesc(gif, request.screenWidth, request.screenHeight, 8, request.background, map);
  for (int frame = 0; frame < request.frames; ++frame) {
    EGifPutImageDesc(gif, request.left, request.top, request.width, request.height,
                     request.interlaced, nullptr);
    // giflib only sets the interlace flag and writes lines in the order they come, so the rows
    // must be put in stored order here.
    for (int y : GifRowOrder(request.height, request.interlaced)) {
      // The line starts as index 0 throughout, and frames after the first keep it that way.
      std::vector<GifPixelType> line(static_cast<size_t>(request.width), 0);
      if (frame == 0) {
        std::copy_n(request.indices.begin() + static_cast<ptrdiff_t>(y) * request.width,
                    request.width, line.begin());
      }
      EGifPutLine(gif, line.data(), request.width);
    }
  }
  EGifCloseFile(gif, &error);
  // giflib made its own copy of the map for the screen, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

// Traced with minimumCodeSize 2 and indices 1 1 1 1: clear is 4, the end code 5, and new codes
// start at 6. The output is 4, 1, 6, 1 in 3 bits each; by then code 7 is defined and `next` is 8,
// so the end code 5 takes 4 bits. Packed from the lowest bit up, that gives the bytes 8C 53.
std::vector<uint8_t> GifLzw(const std::vector<uint8_t>& indices, int minimumCodeSize) {
  std::vector<uint8_t> out;
  uint32_t pending = 0;
  int pendingBits = 0;
  int width = minimumCodeSize + 1;
  // Codes are packed from the lowest bit up. After each call fewer than 8 bits stay pending, so a
  // code of at most 12 bits fits easily.
  auto put = [&](int code) {
    pending |= static_cast<uint32_t>(code) << pendingBits;
    for (pendingBits += width; pendingBits >= 8; pendingBits -= 8, pending >>= 8) {
      out.push_back(static_cast<uint8_t>(pending));
    }
  };
  const int clear = 1 << minimumCodeSize;
  int next = clear + 2;
  // The code of each (string code, next index) pair defined so far.
  std::unordered_map<size_t, int> table;
  put(clear);
  // -1 marks empty input, which yields just the clear and end codes.
  int current = indices.empty() ? -1 : indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    // Unique only if each index is below 1 << minimumCodeSize; a larger one would spill into the
    // bits of the string code.
    const size_t key = (static_cast<size_t>(current) << minimumCodeSize) | indices[i];
    if (auto found = table.find(key); found != table.end()) {
      current = found->second;
      continue;
    }
    put(current);
    // The decoder defines each code one step later, so the width grows once `next` no longer
    // fits, as giflib's encoder does.
    if (next >= (1 << width) && width < 12) ++width;
    // At 4096 codes the table stays as it is: strings found in it are still used, but none is
    // added and the width stays 12.
    if (next < 4096) table[key] = next++;
    current = indices[i];
  }
  if (current >= 0) {
    put(current);
    // The decoder defines one more code after the last string, so the end code must follow the
    // same growth rule.
    if (next >= (1 << width) && width < 12) ++width;
  }
  put(clear + 1);
  if (pendingBits > 0) out.push_back(static_cast<uint8_t>(pending));
  return out;
}

std::vector<uint8_t> GifWithLzw(const GifLayout& request, std::vector<uint8_t> lzw,
                                int minimumCodeSize) {
  // The smallest number of bits that can index the palette, at least 1. Two colours give 1 bit,
  // but a minimum code size of 2.
  int bits = 1;
  while ((size_t{1} << bits) < request.palette.size()) ++bits;
  if (minimumCodeSize == 0) minimumCodeSize = std::max(bits, 2);
  if (lzw.empty()) {
    std::vector<uint8_t> stored;
    for (int y : GifRowOrder(request.height, request.interlaced)) {
      auto row = request.indices.begin() + static_cast<ptrdiff_t>(y) * request.width;
      stored.insert(stored.end(), row, row + request.width);
    }
    lzw = GifLzw(stored, minimumCodeSize);
  }
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  auto put16 = [&](int v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(request.screenWidth);
  put16(request.screenHeight);
  // The low three bits hold the exponent less one: four colours give bits = 2 and the byte 0xf1.
  out.push_back(static_cast<uint8_t>(0xf0 | (bits - 1)));  // global palette, 8-bit colour
  out.push_back(static_cast<uint8_t>(request.background));
  out.push_back(0);
  // The header announces 1 << bits entries, so a shorter palette is filled up with black.
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    const Rgb c = i < request.palette.size() ? request.palette[i] : Rgb{};
    out.insert(out.end(), {static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                           static_cast<uint8_t>(c.blue)});
  }
  out.push_back(0x2c);
  put16(request.left);
  put16(request.top);
  put16(request.width);
  put16(request.height);
  out.push_back(request.interlaced ? 0x40 : 0);
  out.push_back(static_cast<uint8_t>(minimumCodeSize));
  // A sub-block's length is a single byte, so 600 bytes are cut into 255, 255 and 90. The zero
  // length after the loop ends the data.
  for (size_t at = 0; at < lzw.size(); at += 255) {
    const size_t n = std::min<size_t>(255, lzw.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), lzw.begin() + static_cast<ptrdiff_t>(at),
               lzw.begin() + static_cast<ptrdiff_t>(at + n));
  }
  out.push_back(0);
  out.push_back(0x3b);
  return out;
}

std::vector<uint8_t> MakeArchive(ArchiveKind kind, const ArchiveFiles& files) {
  std::vector<uint8_t> out;
  archive* a = archive_write_new();
  switch (kind) {
    case ArchiveKind::kZip:
      archive_write_set_format_zip(a);
      break;
    case ArchiveKind::kSevenZip:
      archive_write_set_format_7zip(a);
      break;
    case ArchiveKind::kTar:
      archive_write_set_format_ustar(a);
      break;
    case ArchiveKind::kTarGz:
      archive_write_set_format_ustar(a);
      archive_write_add_filter_gzip(a);
      break;
    case ArchiveKind::kTarBz2:
      archive_write_set_format_ustar(a);
      archive_write_add_filter_bzip2(a);
      break;
  }
  // Keeps libarchive from padding the last block, so the vector ends where the archive does.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open(
      a, &out, nullptr,
      [](archive*, void* data, const void* buffer, size_t n) -> la_ssize_t {
        auto* o = static_cast<std::vector<uint8_t>*>(data);
        o->insert(o->end(), static_cast<const uint8_t*>(buffer),
                  static_cast<const uint8_t*>(buffer) + n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const auto& [name, bytes] : files) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    const bool folder = !name.empty() && name.back() == '/';
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    // The size has to be known now, because the header is written ahead of the data.
    archive_entry_set_size(entry, folder ? 0 : static_cast<la_int64_t>(bytes.size()));
    if (archive_write_header(a, entry) != ARCHIVE_OK) {
      throw std::runtime_error(std::string("archive header: ") + archive_error_string(a));
    }
    if (!folder && !bytes.empty()) archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(entry);
  }
  // Closing writes what is still buffered and the archive's end, such as a zip's central
  // directory, so `out` is complete only after it.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

}  // namespace twd3::testing
