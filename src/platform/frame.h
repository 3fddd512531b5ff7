#pragma once

#include <cstdint>
#include <vector>

namespace twd3 {

// A rectangle with exclusive right and bottom edges, in picture coordinates (top-left origin).
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// The smallest rectangle holding both; an empty one adds nothing.
inline Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
          a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// The window's 640x480 client area: what the player sees. Same layout as the engine's surfaces,
// so presenting is a plain copy: rows stored bottom-up, three bytes per pixel (blue, green, red).
struct ClientFrame {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kStride = kWidth * 3;

  std::vector<uint8_t> bgr = std::vector<uint8_t>(kStride * kHeight, 0);

  // Row y counted from the top of the picture.
  uint8_t* Row(int y) { return bgr.data() + static_cast<size_t>(kHeight - 1 - y) * kStride; }
  const uint8_t* Row(int y) const {
    return bgr.data() + static_cast<size_t>(kHeight - 1 - y) * kStride;
  }
};

}  // namespace twd3
