/*
 * Writes a client frame to a picture file, as BMP or PNG by the path's extension. WriteScreenshot
 * opens the file, hands it to one of the two writers and reports success only if the data also
 * reached the system.
 */
#include "platform/headless/screenshot.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace twd3 {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Low byte first, as BMP wants whatever the machine's own order: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool WriteBmp(const ClientFrame& frame, FILE* f) {
  const uint32_t imageSize = ClientFrame::kStride * ClientFrame::kHeight;
  std::vector<uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
  Put32(header, 54 + imageSize);
  Put32(header, 0);
  Put32(header, 54);
  Put32(header, 40);
  Put32(header, ClientFrame::kWidth);
  // A positive height declares the rows bottom-up, so the frame goes out unchanged.
  Put32(header, ClientFrame::kHeight);
  Put16(header, 1);
  Put16(header, 24);
  Put32(header, 0);
  Put32(header, imageSize);
  Put32(header, 2835);
  Put32(header, 2835);
  Put32(header, 0);
  Put32(header, 0);
  // The frame is already bottom-up BGR with rows of a multiple of four bytes.
  return std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
         std::fwrite(frame.bgr.data(), 1, frame.bgr.size(), f) == frame.bgr.size();
}

bool WritePng(const ClientFrame& frame, FILE* f) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> row(ClientFrame::kWidth * 3);
  // libpng reports an error by jumping back here. `row` is built before this point, so the return
  // still frees it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, ClientFrame::kWidth, ClientFrame::kHeight, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < ClientFrame::kHeight; ++y) {
    const uint8_t* src = frame.Row(y);
    for (int x = 0; x < ClientFrame::kWidth; ++x) {
      // Swaps blue and red, since PNG wants RGB: for x = 1, bytes 5, 4, 3 become 3, 4, 5.
      row[x * 3] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteScreenshot(const ClientFrame& frame, const std::filesystem::path& path) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Any extension but .bmp, in either case, gives a PNG, even none at all.
  bool ok = ext == ".bmp" ? WriteBmp(frame, f.get()) : WritePng(frame, f.get());
  // Buffered data may fail only when flushed, as on a full disk, and the closer ignores fclose's
  // result, so the flush is checked here.
  return std::fflush(f.get()) == 0 && ok;
}

}  // namespace twd3
