#include "formats/clone_cd.h"

#include <algorithm>
#include <charconv>

#include "formats/bytes.h"

namespace twd3 {

namespace {

constexpr uint64_t kMaxCcdBytes = 1 << 20;
constexpr size_t kMaxEntries = 1000;

std::string UpperJoined(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (IsBlank(c)) {
      // "INDEX  1" and "INDEX 1" alike.
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return out;
}

// A decimal number (maybe negative) or 0x followed by hex digits.
std::optional<int64_t> Number(std::string_view s) {
  int base = 10;
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty() || s.size() > 12) return std::nullopt;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
  return negative ? -v : v;
}

// "ENTRY 12" -> 12 for the prefix "ENTRY ".
std::optional<int64_t> Numbered(const std::string& section, std::string_view prefix) {
  if (section.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return Number(std::string_view(section).substr(prefix.size()));
}

}  // namespace

bool ParseCloneCd(std::string_view text, CloneCdToc& toc, std::string& error) {
  toc = {};
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string section;
  enum class In { kOther, kDisc, kEntry, kTrack } in = In::kOther;
  bool sawCloneCd = false;
  int number = 0;
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimBlanks(text.substr(pos, end - pos));
    pos = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    ++number;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.find('\0') != std::string_view::npos) return fail("a NUL byte: this is no .ccd");
    if (line.front() == '[') {
      if (line.back() != ']') return fail("a section name without its closing ]");
      section = UpperJoined(TrimBlanks(line.substr(1, line.size() - 2)));
      in = In::kOther;
      if (section == "CLONECD") sawCloneCd = true;
      if (section == "DISC") in = In::kDisc;
      if (std::optional<int64_t> n = Numbered(section, "ENTRY ")) {
        if (toc.entries.size() >= kMaxEntries) return fail("too many entries");
        toc.entries.push_back({});
        toc.entries.back().line = number;
        in = In::kEntry;
      } else if (std::optional<int64_t> t = Numbered(section, "TRACK ")) {
        if (*t < 1 || *t > 99) return fail("[" + section + "]: no track number (1 to 99)");
        if (toc.tracks.size() >= 99) return fail("too many tracks");
        toc.tracks.push_back({static_cast<int>(*t), {}, {}, {}, number});
        in = In::kTrack;
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("neither [section] nor key=value");
    const std::string key = UpperJoined(TrimBlanks(line.substr(0, eq)));
    const std::string_view valueText = TrimBlanks(line.substr(eq + 1));
    if (in == In::kOther) continue;
    if (in == In::kDisc) {
      if (key == "DATATRACKSSCRAMBLED") toc.scrambled = Number(valueText).value_or(0) != 0;
      continue;
    }
    const std::optional<int64_t> value = Number(valueText);
    const bool known = key == "SESSION" || key == "POINT" || key == "ADR" || key == "CONTROL" ||
                       key == "PLBA" || key == "PMIN" || key == "PSEC" || key == "PFRAME" ||
                       key == "MODE" || key == "INDEX 0" || key == "INDEX 1";
    if (!known) continue;
    if (!value || *value < -kMaxDiscSectors || *value > kMaxDiscSectors)
      return fail(key + "=" + std::string(valueText) + " is no number the disc can have");
    const int small = static_cast<int>(std::clamp<int64_t>(*value, -1, 0x7fff));
    if (in == In::kEntry) {
      CloneCdEntry& e = toc.entries.back();
      if (key == "SESSION") e.session = small;
      if (key == "POINT") e.point = small;
      if (key == "ADR") e.adr = small;
      if (key == "CONTROL") e.control = small;
      if (key == "PLBA") e.plba = *value;
      if (key == "PMIN") e.pmin = small;
      if (key == "PSEC") e.psec = small;
      if (key == "PFRAME") e.pframe = small;
    } else {
      CloneCdTrackSection& t = toc.tracks.back();
      if (key == "MODE") t.mode = small;
      if (key == "INDEX 0") t.index0 = *value;
      if (key == "INDEX 1") t.index1 = *value;
    }
  }
  if (!sawCloneCd && toc.entries.empty()) {
    error = "no [CloneCD] section and no entries: this is no .ccd";
    return false;
  }
  return true;
}

std::unique_ptr<DiscImage> BuildCloneCdImage(const CloneCdToc& toc, std::string_view ccdName,
                                             DiscFile img, std::string& error) {
  const std::string name(ccdName);
  const auto fail = [&](int line, const std::string& what) {
    error = name + (line > 0 ? " line " + std::to_string(line) : std::string()) + ": " + what;
    return nullptr;
  };
  if (toc.scrambled) return fail(0, "its data tracks are scrambled, which we do not read");
  if (!img.file) return fail(0, "no .img");
  int session = 0;
  for (const CloneCdEntry& e : toc.entries) {
    if (e.session > 0 && (session == 0 || e.session < session)) session = e.session;
  }
  struct Start {
    int number;
    int64_t lba;
    bool data;
    int line;
  };
  std::vector<Start> starts;
  std::optional<int64_t> leadOut;
  for (const CloneCdEntry& e : toc.entries) {
    // Entries with ADR other than 1 point at other sessions or carry catalogue numbers.
    if (e.session != session || (e.adr & 0x0f) != 1) continue;
    const int64_t lba =
        e.plba ? *e.plba : (int64_t{e.pmin} * 60 + e.psec) * kSectorsPerSecond + e.pframe - 150;
    if (e.point >= 1 && e.point <= 99) {
      if (lba < 0 || lba >= kMaxDiscSectors)
        return fail(e.line, "track " + std::to_string(e.point) + " starts at sector " +
                                std::to_string(lba) + ", off the disc");
      for (const Start& s : starts) {
        if (s.number == e.point)
          return fail(e.line, "track " + std::to_string(e.point) + " is listed twice");
      }
      starts.push_back({e.point, lba, (e.control & 0x04) != 0, e.line});
    } else if (e.point == 0xa2) {
      leadOut = lba;
    }
  }
  if (starts.empty()) return fail(0, "no tracks in its table of contents");
  std::sort(starts.begin(), starts.end(),
            [](const Start& a, const Start& b) { return a.number < b.number; });
  const int64_t imgSectors = static_cast<int64_t>(img.file->Size() / kRawSectorBytes);
  const int64_t end = leadOut ? *leadOut : std::min(imgSectors, kMaxDiscSectors);
  std::vector<DiscTrack> tracks;
  std::vector<DiscSpan> spans;
  for (size_t i = 0; i < starts.size(); ++i) {
    const Start& s = starts[i];
    const int64_t next = i + 1 < starts.size() ? starts[i + 1].lba : end;
    if (next <= s.lba)
      return fail(s.line,
                  "track " + std::to_string(s.number) + " starts at sector " +
                      std::to_string(s.lba) + ", not before " +
                      (i + 1 < starts.size() ? "track " + std::to_string(starts[i + 1].number)
                                             : std::string("the lead-out")) +
                      " at " + std::to_string(next));
    DiscTrack t;
    t.number = s.number;
    t.start = static_cast<int32_t>(s.lba);
    t.mode = s.data ? TrackMode::kMode1 : TrackMode::kAudio;
    int64_t regionStart = s.lba;
    for (const CloneCdTrackSection& section : toc.tracks) {
      if (section.number != s.number) continue;
      if (section.mode) {
        if (*section.mode < 0 || *section.mode > 2)
          return fail(section.line, "track " + std::to_string(s.number) +
                                        " has MODE=" + std::to_string(*section.mode));
        t.mode = *section.mode == 0   ? TrackMode::kAudio
                 : *section.mode == 1 ? TrackMode::kMode1
                                      : TrackMode::kMode2;
      }
      if (section.index0 && *section.index0 < s.lba) {
        const int64_t previous = i > 0 ? starts[i - 1].lba : -1;
        if (*section.index0 <= previous || *section.index0 < 0)
          return fail(section.line, "track " + std::to_string(s.number) + "'s INDEX 0 at " +
                                        std::to_string(*section.index0) +
                                        " lies before the track ahead of it");
        regionStart = *section.index0;
      }
    }
    // Each track's sectors run from its pregap to the next track's, all in the .img.
    if (!spans.empty()) spans.back().count = static_cast<int32_t>(regionStart - spans.back().lba);
    tracks.push_back(t);
    spans.push_back({static_cast<int32_t>(regionStart), static_cast<int32_t>(next - regionStart),
                     static_cast<int>(i), 0, uint64_t(regionStart) * kRawSectorBytes,
                     kRawSectorBytes, SectorFormat::kRaw, regionStart});
  }
  std::vector<DiscFile> files;
  files.push_back(std::move(img));
  return DiscImage::Create(name, std::move(files), std::move(tracks), std::move(spans), error);
}

std::unique_ptr<DiscImage> OpenCloneCdImage(const std::filesystem::path& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadSmallFile(path, kMaxCcdBytes, bytes, error)) return nullptr;
  const std::string name = DisplayName(path);
  CloneCdToc toc;
  if (!ParseCloneCd({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, toc, error)) {
    error = name + " " + error;
    return nullptr;
  }
  const std::string imgName = path.stem().string() + ".img";
  std::optional<std::filesystem::path> img = FindBeside(path, imgName);
  if (!img) {
    error = name + ": " + imgName + " is not beside it";
    return nullptr;
  }
  std::unique_ptr<ImageFile> file = OpenImageFile(*img, error);
  if (!file) return nullptr;
  return BuildCloneCdImage(toc, name, {DisplayName(*img), std::move(file)}, error);
}

}  // namespace twd3
