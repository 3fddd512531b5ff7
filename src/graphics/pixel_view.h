#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/surface.h"
#include "platform/frame.h"

namespace twd3 {

// Whether a surface's fields describe its pixel memory (a view of anything else is empty).
inline bool ViewableSurface(const Surface& s) {
  return s.width > 0 && s.height > 0 && s.stride >= int64_t{s.width} * 3 &&
         s.pixels.size() >= static_cast<size_t>(s.stride) * s.height;
}

// A borrowed 24-bit picture in the surfaces' layout (rows bottom-up, blue-green-red), so that
// the pixel operations work alike on surfaces and on the window's client area.
struct PixelView {
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  PixelView() = default;
  PixelView(Surface& s)  // NOLINT(google-explicit-constructor): views are handed out freely
      : data(s.pixels.data()),
        width(ViewableSurface(s) ? s.width : 0),
        height(ViewableSurface(s) ? s.height : 0),
        stride(s.stride) {}
  PixelView(ClientFrame& f)  // NOLINT(google-explicit-constructor)
      : data(f.bgr.data()),
        width(ClientFrame::kWidth),
        height(ClientFrame::kHeight),
        stride(ClientFrame::kStride) {}

  bool Empty() const { return width <= 0 || height <= 0; }
  uint8_t* Row(int y) const { return data + static_cast<size_t>(height - 1 - y) * stride; }
  uint8_t* At(int x, int y) const { return Row(y) + static_cast<size_t>(x) * 3; }
};

struct ConstPixelView {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  ConstPixelView() = default;
  ConstPixelView(const Surface& s)  // NOLINT(google-explicit-constructor)
      : data(s.pixels.data()),
        width(ViewableSurface(s) ? s.width : 0),
        height(ViewableSurface(s) ? s.height : 0),
        stride(s.stride) {}
  ConstPixelView(const ClientFrame& f)  // NOLINT(google-explicit-constructor)
      : data(f.bgr.data()),
        width(ClientFrame::kWidth),
        height(ClientFrame::kHeight),
        stride(ClientFrame::kStride) {}
  ConstPixelView(PixelView v)  // NOLINT(google-explicit-constructor)
      : data(v.data), width(v.width), height(v.height), stride(v.stride) {}

  bool Empty() const { return width <= 0 || height <= 0; }
  const uint8_t* Row(int y) const { return data + static_cast<size_t>(height - 1 - y) * stride; }
  const uint8_t* At(int x, int y) const { return Row(y) + static_cast<size_t>(x) * 3; }
};

}  // namespace twd3
