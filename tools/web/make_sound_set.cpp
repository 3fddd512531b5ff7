// Writes the page's MIDI sound set from Debian's freepats: every GUS patch under IN_DIR copied to
// OUT_DIR with its samples recorded above 24 kHz brought to half their rate, which halves the set
// (from 33 MB) and is heard little once mixed at 44.1 kHz. Built and run on the build machine.
//   make-sound-set IN_DIR OUT_DIR
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The GUS patch layout: a file header, one instrument, one layer, then each sample's header and
// data.
constexpr size_t kDataSizeAt = 89;
constexpr size_t kInstrumentSizeAt = 147;
constexpr size_t kLayerSizeAt = 194;
constexpr size_t kSampleCountAt = 198;
constexpr size_t kFirstSample = 239;
constexpr size_t kSampleHeader = 96;
constexpr int kModeSixteenBits = 1;
constexpr int kModeUnsigned = 2;
constexpr int kModeLooping = 4;
constexpr unsigned kHalveAbove = 24000;
// A windowed-sinc low-pass at a quarter of the old rate (the new rate's Nyquist frequency).
constexpr int kTaps = 31;

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<double> LowPass() {
  std::vector<double> h(kTaps);
  double sum = 0;
  for (int i = 0; i < kTaps; ++i) {
    const double x = i - (kTaps - 1) / 2.0;
    const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x / 2) / (M_PI * x / 2);
    const double window = 0.42 - 0.5 * std::cos(2 * M_PI * i / (kTaps - 1)) +
                          0.08 * std::cos(4 * M_PI * i / (kTaps - 1));
    h[i] = sinc * window;
    sum += h[i];
  }
  for (double& v : h) v /= sum;
  return h;
}

// One sample's header and data, halved in rate when it was recorded above kHalveAbove; the
// header's loop points follow (in bytes, their fractions in sixteenths).
void HalveSample(std::vector<uint8_t>& header, std::vector<int>& samples,
                 const std::vector<double>& h) {
  const int mode = header[55];
  const size_t bytesPer = (mode & kModeSixteenBits) ? 2 : 1;
  const uint32_t loopStart = Get32(header, 12) / bytesPer;
  const uint32_t loopEnd = Get32(header, 16) / bytesPer;
  const bool loops = (mode & kModeLooping) && loopStart < loopEnd && loopEnd <= samples.size();
  const long n = static_cast<long>(samples.size());
  // Past the loop's end the sound goes on from its start; past the data's end, silence.
  const auto at = [&](long i) {
    if (loops && i >= static_cast<long>(loopEnd)) {
      i = loopStart + (i - loopEnd) % (loopEnd - loopStart);
    }
    return i < 0 || i >= n ? 0 : samples[i];
  };
  std::vector<int> out((samples.size() + 1) / 2);
  const int range = bytesPer == 2 ? 32767 : 127;
  for (size_t k = 0; k < out.size(); ++k) {
    double v = 0;
    for (int t = 0; t < kTaps; ++t) v += h[t] * at(static_cast<long>(2 * k) + t - (kTaps - 1) / 2);
    out[k] = static_cast<int>(std::lround(std::fmax(-range - 1, std::fmin(range, v))));
  }
  samples = std::move(out);
  const int startFraction = ((loopStart % 2) * 16 + (header[7] & 0x0F)) / 2;
  const int endFraction = ((loopEnd % 2) * 16 + (header[7] >> 4)) / 2;
  header[7] = static_cast<uint8_t>(startFraction | endFraction << 4);
  Put32(header, 8, static_cast<uint32_t>(samples.size() * bytesPer));
  Put32(header, 12, static_cast<uint32_t>(loopStart / 2 * bytesPer));
  Put32(header, 16, static_cast<uint32_t>(loopEnd / 2 * bytesPer));
  const unsigned rate = header[20] | header[21] << 8;
  header[20] = static_cast<uint8_t>((rate / 2) & 0xFF);
  header[21] = static_cast<uint8_t>((rate / 2) >> 8);
}

// The patch with its high-rate samples halved, or nothing when it is not one this reads.
bool Trim(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, const std::vector<double>& h) {
  if (in.size() < kFirstSample) return false;
  out.assign(in.begin(), in.begin() + kFirstSample);
  size_t at = kFirstSample;
  for (int s = 0; s < in[kSampleCountAt]; ++s) {
    if (at + kSampleHeader > in.size()) return false;
    std::vector<uint8_t> header(in.begin() + at, in.begin() + at + kSampleHeader);
    at += kSampleHeader;
    const uint32_t length = Get32(header, 8);
    if (length > in.size() - at) return false;
    const int mode = header[55];
    const bool sixteen = mode & kModeSixteenBits;
    const bool unsignedData = mode & kModeUnsigned;
    const unsigned rate = header[20] | header[21] << 8;
    std::vector<uint8_t> data(in.begin() + at, in.begin() + at + length);
    at += length;
    if (rate > kHalveAbove) {
      std::vector<int> samples;
      for (size_t i = 0; i + (sixteen ? 1 : 0) < data.size(); i += sixteen ? 2 : 1) {
        int v = sixteen ? (data[i] | data[i + 1] << 8) : data[i];
        if (unsignedData)
          v -= sixteen ? 32768 : 128;
        else if (sixteen && v >= 32768)
          v -= 65536;
        else if (!sixteen && v >= 128)
          v -= 256;
        samples.push_back(v);
      }
      HalveSample(header, samples, h);
      data.clear();
      for (int v : samples) {
        if (unsignedData) v += sixteen ? 32768 : 128;
        data.push_back(static_cast<uint8_t>(v & 0xFF));
        if (sixteen) data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
      }
    }
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), data.begin(), data.end());
  }
  const uint32_t removed = static_cast<uint32_t>(in.size() - out.size());
  Put32(out, kDataSizeAt, Get32(out, kDataSizeAt) - removed);
  Put32(out, kInstrumentSizeAt, Get32(out, kInstrumentSizeAt) - removed);
  Put32(out, kLayerSizeAt, Get32(out, kLayerSizeAt) - removed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path in = argv[1], outDir = argv[2];
  const std::vector<double> h = LowPass();
  int written = 0;
  for (const auto& entry : fs::recursive_directory_iterator(in)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".pat") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<uint8_t> trimmed;
    if (!Trim(bytes, trimmed, h)) {
      std::fprintf(stderr, "make-sound-set: %s is no patch it reads\n", entry.path().c_str());
      return 1;
    }
    const fs::path target = outDir / fs::relative(entry.path(), in);
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary)
        .write(reinterpret_cast<const char*>(trimmed.data()),
               static_cast<std::streamsize>(trimmed.size()));
    ++written;
  }
  std::printf("make-sound-set: %d patches\n", written);
  return written ? 0 : 1;
}
