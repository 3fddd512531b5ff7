#include "formats/picture_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/bytes.h"

namespace twd3 {
namespace {

// Why the last C library call failed; EIO when it left no reason.
std::error_code LastError() {
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Rows of the picture, bottom-up, each padded to a multiple of four bytes.
struct Rows {
  std::span<const uint8_t> bgr;
  int width;
  int height;
  size_t stride() const { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }
  const uint8_t* Row(int y) const { return bgr.data() + (height - 1 - y) * stride(); }
};

std::error_code WriteBmp(const Rows& picture, FILE* f) {
  const uint32_t imageSize = static_cast<uint32_t>(picture.stride() * picture.height);
  std::vector<uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  Put32(header, 54 + imageSize);
  Put32(header, 0);
  Put32(header, 54);
  Put32(header, 40);
  Put32(header, picture.width);
  Put32(header, picture.height);
  Put16(header, 1);
  Put16(header, 24);
  Put32(header, 0);
  Put32(header, imageSize);
  Put32(header, 2835);
  Put32(header, 2835);
  Put32(header, 0);
  Put32(header, 0);
  // The picture is already bottom-up BGR with rows of a multiple of four bytes.
  if (std::fwrite(header.data(), 1, header.size(), f) != header.size() ||
      std::fwrite(picture.bgr.data(), 1, imageSize, f) != imageSize) {
    return LastError();
  }
  return {};
}

// libpng's own handlers print to standard error; the caller reports the failure itself.
[[noreturn]] void PngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

std::error_code WritePng(const Rows& picture, FILE* f) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return std::make_error_code(std::errc::not_enough_memory);
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::make_error_code(std::errc::not_enough_memory);
  }
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    const std::error_code error = LastError();
    png_destroy_write_struct(&png, &info);
    return error;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* src = picture.Row(y);
    for (int x = 0; x < picture.width; ++x) {
      row[x * 3] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodePictureFile(std::span<const uint8_t> bgr, int width,
                                                      int height,
                                                      const std::filesystem::path& name) {
  const Rows picture{bgr, width, height};
  if (width <= 0 || height <= 0 || bgr.size() < picture.stride() * height) return std::nullopt;
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (!f) return std::nullopt;
  const std::string ext = AsciiLower(name.extension().string());
  const std::error_code error = ext == ".bmp" ? WriteBmp(picture, f) : WritePng(picture, f);
  const bool closed = std::fclose(f) == 0;
  std::optional<std::vector<uint8_t>> bytes;
  if (!error && closed) bytes.emplace(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

std::error_code WritePictureFile(std::span<const uint8_t> bgr, int width, int height,
                                 const std::filesystem::path& path) {
  const Rows picture{bgr, width, height};
  if (width <= 0 || height <= 0 || bgr.size() < picture.stride() * height) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return LastError();
  const std::string ext = AsciiLower(path.extension().string());
  std::error_code error = ext == ".bmp" ? WriteBmp(picture, f) : WritePng(picture, f);
  // A failed flush inside libpng only marks the stream.
  if (!error && std::ferror(f)) error = LastError();
  // The last buffered bytes reach the file only now, so a full disk may show itself here first.
  if (std::fclose(f) != 0 && !error) error = LastError();
  if (error) {
    // Only a regular file is a partly written picture; a device such as /dev/full stays.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ignored))) {
      std::filesystem::remove(path, ignored);
    }
  }
  return error;
}

}  // namespace twd3
