#include "script/scenario_loader.h"

#include <string>

#include "script/lexer.h"

namespace twd3 {
namespace {

bool IsLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace

void AppendScenarioFile(std::span<const uint8_t> file, bool scrambled, bool& pendingTrail,
                        std::vector<uint8_t>& out) {
  const size_t size = file.size();
  const size_t base = out.size();
  out.resize(base + size + 1);
  uint8_t* dst = out.data() + base;
  const uint8_t* src = file.data();
  bool trail = pendingTrail;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = src[i];
    if (scrambled) {
      b ^= kScrambleKey;
    } else {
      // Text mode: CR LF arrives as LF, and Ctrl-Z ends the file.
      if (b == 0x1A) break;
      if (b == '\r' && i + 1 < size && src[i + 1] == '\n') continue;
    }
    *dst++ = (!trail && b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b;
    // Every lead-range byte protects the next one, even one stored as a trail byte.
    trail = IsLeadByte(b);
  }
  pendingTrail = trail;
  *dst++ = '\n';
  out.resize(dst - out.data());
}

bool LoadScenario(const GameFolder& folder, ScenarioBuffer& out) {
  out.bytes.clear();
  out.bytes.shrink_to_fit();
  out.labels = LabelIndex{};

  struct Found {
    std::string name;
    bool scrambled;
  };
  std::vector<Found> files;
  uint64_t total = 0;
  for (int n = 0;; ++n) {
    std::string txt = std::to_string(n) + ".txt";
    std::string scp = std::to_string(n) + ".scp";
    if (auto size = folder.Size(txt)) {
      files.push_back({txt, false});
      total += *size;
    } else if (auto scpSize = folder.Size(scp)) {
      files.push_back({scp, true});
      total += *scpSize;
    } else {
      break;
    }
  }
  if (files.empty()) return false;

  std::vector<uint8_t> bytes;
  bytes.reserve(total + files.size() + 1);
  bool pendingTrail = false;
  for (const Found& file : files) {
    // A file that vanished since it was counted loads as empty.
    auto contents = folder.Read(file.name);
    static const std::vector<uint8_t> kNothing;
    AppendScenarioFile(contents ? *contents : kNothing, file.scrambled, pendingTrail, bytes);
  }
  bytes.push_back(0);
  out.labels = BuildLabelIndex(bytes);
  out.bytes = std::move(bytes);
  return true;
}

}  // namespace twd3
