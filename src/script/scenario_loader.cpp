#include "script/scenario_loader.h"

#include <array>
#include <string>

#include "script/lexer.h"

namespace twd3 {
namespace {

// What the fold needs to know of each byte, looked up rather than tested: in Japanese text the
// tests would branch either way at random.
struct ByteFold {
  uint8_t upper;  // the byte upper-cased with the C locale's rule
  bool lead;      // in a lead-byte range of Shift_JIS
};

constexpr std::array<ByteFold, 256> kByteFolds = [] {
  std::array<ByteFold, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b].upper = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b);
    table[b].lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
  return table;
}();

}  // namespace

size_t FoldScenarioFile(std::span<uint8_t> bytes, bool scrambled, bool& pendingTrail) {
  uint8_t* const data = bytes.data();
  const size_t size = bytes.size();
  size_t stored = 0;
  bool trail = pendingTrail;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (scrambled) {
      b ^= kScrambleKey;
    } else {
      // Text mode: CR LF arrives as LF, and Ctrl-Z ends the file.
      if (b == 0x1A) break;
      if (b == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    }
    // `stored` never passes `i`, so no byte is overwritten before it is read.
    const ByteFold fold = kByteFolds[b];
    data[stored++] = trail ? b : fold.upper;
    // Every lead-range byte protects the next one, even one stored as a trail byte.
    trail = fold.lead;
  }
  pendingTrail = trail;
  return stored;
}

void AppendScenarioFile(std::span<const uint8_t> file, bool scrambled, bool& pendingTrail,
                        std::vector<uint8_t>& out) {
  const size_t base = out.size();
  out.insert(out.end(), file.begin(), file.end());
  out.resize(base + FoldScenarioFile(std::span(out).subspan(base), scrambled, pendingTrail));
  out.push_back('\n');
}

ScenarioLoad LoadScenario(const GameFolder& folder, ScenarioBuffer& out, uint64_t maxBytes) {
  out.bytes.clear();
  out.bytes.shrink_to_fit();
  out.labels = LabelIndex{};

  ScenarioLoad load;
  struct Found {
    std::string name;
    uint64_t size;
    bool scrambled;
  };
  std::vector<Found> files;
  for (int n = 0;; ++n) {
    const std::string txt = std::to_string(n) + ".txt";
    const std::string scp = std::to_string(n) + ".scp";
    std::error_code txtError, scpError;
    if (auto size = folder.Size(txt, txtError)) {
      files.push_back({txt, *size, false});
    } else if (auto scpSize = folder.Size(scp, scpError)) {
      files.push_back({scp, *scpSize, true});
    } else {
      // A folder under the name ends the run as a missing file does, but is worth a warning.
      if (txtError != std::errc::no_such_file_or_directory) {
        load.unreadable.push_back({txt, txtError});
      }
      if (scpError != std::errc::no_such_file_or_directory) {
        load.unreadable.push_back({scp, scpError});
      }
      break;
    }
    load.totalBytes += files.back().size;
  }
  if (files.empty()) return load;
  if (load.totalBytes > maxBytes) {
    load.status = ScenarioLoad::Status::kTooLarge;
    return load;
  }

  // Room for every file, its LF and the final NUL. Each file is read into the free tail and
  // folded where it lies, since folding never lengthens it; a file that grew since it was
  // measured is cut at its measured size, so the limit holds.
  std::vector<uint8_t> bytes(load.totalBytes + files.size() + 1);
  size_t end = 0;
  bool pendingTrail = false;
  for (const Found& file : files) {
    std::error_code error;
    const size_t got = folder.ReadInto(file.name, std::span(bytes).subspan(end, file.size), error);
    // A read error ends the file like its end.
    if (error) load.unreadable.push_back({file.name, error});
    end += FoldScenarioFile(std::span(bytes).subspan(end, got), file.scrambled, pendingTrail);
    bytes[end++] = '\n';
  }
  bytes[end++] = 0;
  bytes.resize(end);
  out.labels = BuildLabelIndex(bytes);
  out.bytes = std::move(bytes);
  load.status = ScenarioLoad::Status::kLoaded;
  return load;
}

}  // namespace twd3
