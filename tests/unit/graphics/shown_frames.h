#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "support/game_run.h"
#include "support/test_pictures.h"

namespace twd3::testing {

inline Rgb ClientPixel(const ClientFrame& f, int x, int y) {
  const uint8_t* p = f.Row(y) + x * 3;
  return {p[2], p[1], p[0]};
}

// A 640x480 picture in which every pixel differs from the same pixel of Gradient.
inline Surface InvertedGradient() {
  Surface s = Gradient(640, 480);
  for (uint8_t& b : s.pixels) b = static_cast<uint8_t>(255 - b);
  return s;
}

inline bool SamePixels(const Surface& s, const ClientFrame& f) {
  for (int y = 0; y < ClientFrame::kHeight; ++y) {
    if (!std::equal(f.Row(y), f.Row(y) + ClientFrame::kStride, s.Row(y))) return false;
  }
  return true;
}

// Every frame the engine shows while the log lives: when, which area, the pixels at the probe
// points and, when asked for, the whole client area.
class ShownFrames {
 public:
  struct Frame {
    uint64_t time;
    Rect area;
    std::vector<Rgb> probes;
    std::optional<ClientFrame> client;
  };

  ShownFrames(test::GameRun& run, std::vector<std::pair<int, int>> probes, bool wholeFrames = false)
      : host_(run.Host()), probes_(std::move(probes)) {
    host_.onShowClient = [this, wholeFrames](const ClientFrame& f, const Rect& area) {
      Frame frame{host_.Now(), area, {}, std::nullopt};
      for (auto [x, y] : probes_) frame.probes.push_back(ClientPixel(f, x, y));
      if (wholeFrames) frame.client = f;
      frames.push_back(std::move(frame));
      if (afterEach) afterEach();
    };
  }
  ~ShownFrames() { host_.onShowClient = nullptr; }
  ShownFrames(const ShownFrames&) = delete;
  ShownFrames& operator=(const ShownFrames&) = delete;

  std::vector<Frame> frames;
  // Runs after each frame is logged (e.g. to make the frame take time).
  std::function<void()> afterEach;

 private:
  HeadlessHost& host_;
  std::vector<std::pair<int, int>> probes_;
};

}  // namespace twd3::testing
