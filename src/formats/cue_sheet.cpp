#include "formats/cue_sheet.h"

#include <algorithm>

#include "formats/decimal.h"
#include "formats/sjis.h"
#include "formats/sound_file.h"

namespace twd3 {

namespace {

constexpr uint64_t kMaxSheetBytes = 1 << 20;
constexpr size_t kMaxFiles = 99;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Splits at blanks; a quoted run is one word without its quotes.
bool Words(std::string_view s, std::vector<std::string_view>& words) {
  words.clear();
  size_t i = 0;
  while (i < s.size()) {
    if (IsSpace(s[i])) {
      ++i;
      continue;
    }
    if (s[i] == '"') {
      const size_t close = s.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      words.push_back(s.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    size_t j = i;
    while (j < s.size() && !IsSpace(s[j])) ++j;
    words.push_back(s.substr(i, j - i));
    i = j;
  }
  return true;
}

// "mm:ss:ff" in 1/75 s.
std::optional<int64_t> ParseMsf(std::string_view s) {
  const size_t a = s.find(':');
  const size_t b = a == std::string_view::npos ? a : s.find(':', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  const std::string_view parts[3] = {s.substr(0, a), s.substr(a + 1, b - a - 1), s.substr(b + 1)};
  int64_t v[3];
  for (int i = 0; i < 3; ++i) {
    if (parts[i].empty() || parts[i].size() > 4 ||
        !std::all_of(parts[i].begin(), parts[i].end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    v[i] = *ParseDecimal<int64_t>(parts[i]);
  }
  if (v[1] >= 60 || v[2] >= kSectorsPerSecond) return std::nullopt;
  return (v[0] * 60 + v[1]) * kSectorsPerSecond + v[2];
}

std::optional<int> ParseSmall(std::string_view s, int low, int high) {
  if (s.empty() || s.size() > 3) return std::nullopt;
  std::optional<int> v = ParseDecimal<int>(s);
  if (!v || *v < low || *v > high) return std::nullopt;
  return v;
}

struct ModeInfo {
  const char* word;
  TrackMode mode;
  SectorFormat storage;
  uint32_t size;
};

constexpr ModeInfo kModes[] = {
    {"AUDIO", TrackMode::kAudio, SectorFormat::kRaw, 2352},
    {"CDG", TrackMode::kAudio, SectorFormat::kRaw, 2448},
    {"MODE1/2048", TrackMode::kMode1, SectorFormat::kUserData, 2048},
    {"MODE1/2352", TrackMode::kMode1, SectorFormat::kRaw, 2352},
    {"MODE2/2048", TrackMode::kMode2Form1, SectorFormat::kUserData, 2048},
    {"MODE2/2324", TrackMode::kMode2Form2, SectorFormat::kForm2, 2324},
    {"MODE2/2336", TrackMode::kMode2, SectorFormat::kMode2, 2336},
    {"MODE2/2352", TrackMode::kMode2, SectorFormat::kRaw, 2352},
    {"CDI/2336", TrackMode::kMode2, SectorFormat::kMode2, 2336},
    {"CDI/2352", TrackMode::kMode2, SectorFormat::kRaw, 2352},
};

constexpr const char* kSoundTypes[] = {"WAVE", "WAV", "AIFF", "MP3", "OGG", "FLAC", "OPUS"};

std::string Msf(int64_t frames) {
  auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(frames / (60 * kSectorsPerSecond)) + ":" + two(frames / kSectorsPerSecond % 60) + ":" +
         two(frames % kSectorsPerSecond);
}

std::string ForMessage(std::string_view name) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(name.data()), name.size());
  return IsValidUtf8(bytes) ? std::string(name) : SjisToUtf8(name);
}

}  // namespace

bool ParseCueSheet(std::string_view text, CueSheet& sheet, std::string& error) {
  sheet = {};
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  std::vector<std::string_view> words;
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = Trim(text.substr(pos, end - pos));
    // CR LF ends one line, not two.
    pos = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    ++number;
    if (raw.empty()) continue;
    if (raw.find('\0') != std::string_view::npos) return fail("a NUL byte: this is no cue sheet");
    size_t keywordEnd = 0;
    while (keywordEnd < raw.size() && !IsSpace(raw[keywordEnd])) ++keywordEnd;
    const std::string keyword = Upper(raw.substr(0, keywordEnd));
    const std::string_view rest = Trim(raw.substr(keywordEnd));

    if (keyword == "FILE") {
      CueFile file;
      file.line = number;
      std::string_view type;
      if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        if (close == std::string_view::npos)
          return fail("FILE: the name's closing quote is missing");
        file.name = std::string(rest.substr(1, close - 1));
        type = Trim(rest.substr(close + 1));
      } else {
        // Unquoted names may hold blanks: the type is the last word.
        size_t cut = rest.size();
        while (cut > 0 && !IsSpace(rest[cut - 1])) --cut;
        file.name = std::string(Trim(rest.substr(0, cut)));
        type = rest.substr(cut);
      }
      if (file.name.empty()) return fail("FILE without a name");
      if (type.empty() || type.find_first_of(" \t") != std::string_view::npos)
        return fail("FILE " + ForMessage(file.name) + ": a type (BINARY, WAVE …) should follow");
      file.typeWord = Upper(type);
      if (file.typeWord == "BINARY") {
        file.type = CueFileType::kBinary;
      } else if (file.typeWord == "MOTOROLA") {
        file.type = CueFileType::kMotorola;
      } else if (std::find(std::begin(kSoundTypes), std::end(kSoundTypes), file.typeWord) !=
                 std::end(kSoundTypes)) {
        file.type = CueFileType::kSound;
      } else {
        return fail("FILE " + ForMessage(file.name) + ": unknown type " + ForMessage(type));
      }
      if (sheet.files.size() >= kMaxFiles) return fail("more than 99 FILE lines");
      sheet.files.push_back(std::move(file));
    } else if (keyword == "TRACK") {
      if (!Words(rest, words) || words.size() < 2)
        return fail("TRACK: a number and a mode should follow");
      if (sheet.files.empty()) return fail("TRACK before any FILE");
      std::optional<int> n = ParseSmall(words[0], 1, 99);
      if (!n) return fail("TRACK: " + ForMessage(words[0]) + " is no track number (1 to 99)");
      if (!sheet.tracks.empty() && *n <= sheet.tracks.back().number)
        return fail("TRACK " + std::to_string(*n) + " follows track " +
                    std::to_string(sheet.tracks.back().number));
      const std::string mode = Upper(words[1]);
      const ModeInfo* info = nullptr;
      for (const ModeInfo& m : kModes) {
        if (mode == m.word) info = &m;
      }
      if (!info)
        return fail("TRACK " + std::to_string(*n) + ": unknown mode " + ForMessage(words[1]));
      CueTrack track;
      track.number = *n;
      track.mode = info->mode;
      track.storage = info->storage;
      track.sectorSize = info->size;
      track.line = number;
      sheet.tracks.push_back(track);
    } else if (keyword == "INDEX") {
      if (sheet.tracks.empty()) return fail("INDEX before any TRACK");
      if (!Words(rest, words) || words.size() != 2)
        return fail("INDEX: a number and mm:ss:ff should follow");
      std::optional<int> n = ParseSmall(words[0], 0, 99);
      if (!n) return fail("INDEX: " + ForMessage(words[0]) + " is no index number (0 to 99)");
      std::optional<int64_t> frame = ParseMsf(words[1]);
      if (!frame) return fail("INDEX: " + ForMessage(words[1]) + " is no time (mm:ss:ff)");
      CueTrack& track = sheet.tracks.back();
      if (!track.indexes.empty() ? *n <= track.indexes.back().number : *n > 1)
        return fail("INDEX " + std::to_string(*n) + " out of order in track " +
                    std::to_string(track.number));
      track.indexes.push_back({*n, *frame, static_cast<int>(sheet.files.size()) - 1, number});
    } else if (keyword == "PREGAP" || keyword == "POSTGAP") {
      if (sheet.tracks.empty()) return fail(keyword + " before any TRACK");
      std::optional<int64_t> frames = ParseMsf(rest);
      if (!frames) return fail(keyword + ": " + ForMessage(rest) + " is no time (mm:ss:ff)");
      CueTrack& track = sheet.tracks.back();
      int64_t& gap = keyword == "PREGAP" ? track.pregap : track.postgap;
      if (gap != 0)
        return fail("a second " + keyword + " in track " + std::to_string(track.number));
      gap = *frames;
    }
    // Everything else (REM, CATALOG, TITLE, PERFORMER, FLAGS, ISRC, CDTEXTFILE …) says nothing
    // about where the sectors are.
  }
  if (sheet.tracks.empty()) {
    error = "no TRACK: this is no cue sheet";
    return false;
  }
  for (const CueTrack& t : sheet.tracks) {
    if (std::none_of(t.indexes.begin(), t.indexes.end(),
                     [](const CueIndex& i) { return i.number == 1; })) {
      error = "line " + std::to_string(t.line) + ": track " + std::to_string(t.number) +
              " has no INDEX 01";
      return false;
    }
  }
  return true;
}

namespace {

// What an opened FILE holds.
struct OpenedFile {
  int disc = -1;  // index into the disc's files
  SectorFormat audio = SectorFormat::kRaw;
  uint64_t dataOffset = 0;
  uint64_t dataBytes = 0;
  bool sound = false;             // a sound file, no data tracks
  std::optional<int64_t> frames;  // for sound decoded elsewhere
};

// An INDEX 00 or 01: where a part of a track begins in its file.
struct Mark {
  int track;  // index into the sheet's tracks
  const CueIndex* index;
};

}  // namespace

std::unique_ptr<DiscImage> BuildCueImage(const CueSheet& sheet, std::string_view sheetName,
                                         const ImageFileOpener& open, const CueOptions& options,
                                         std::string& error) {
  const std::string name(sheetName);
  const auto fail = [&](int line, const std::string& what) {
    error = name + " line " + std::to_string(line) + ": " + what;
    return nullptr;
  };
  std::vector<std::vector<Mark>> marks(sheet.files.size());
  for (size_t t = 0; t < sheet.tracks.size(); ++t) {
    for (const CueIndex& index : sheet.tracks[t].indexes) {
      if (index.number > 1) continue;
      if (index.file < 0 || static_cast<size_t>(index.file) >= sheet.files.size())
        return fail(index.line, "INDEX outside any FILE");
      std::vector<Mark>& in = marks[index.file];
      if (!in.empty() && index.frame < in.back().index->frame)
        return fail(index.line, "INDEX " + Msf(index.frame) + " comes before the one on line " +
                                    std::to_string(in.back().index->line) + " in " +
                                    ForMessage(sheet.files[index.file].name));
      in.push_back({static_cast<int>(t), &index});
    }
  }

  std::vector<DiscFile> files;
  std::vector<OpenedFile> opened(sheet.files.size());
  for (size_t f = 0; f < sheet.files.size(); ++f) {
    if (marks[f].empty()) continue;  // no track lives in it
    const CueFile& cue = sheet.files[f];
    std::string why;
    std::unique_ptr<ImageFile> file = open(cue.name, why);
    if (!file) return fail(cue.line, why);
    OpenedFile& o = opened[f];
    o.dataBytes = file->Size();
    if (cue.type == CueFileType::kMotorola) o.audio = SectorFormat::kRawBigEndian;
    if (cue.type == CueFileType::kSound) {
      o.sound = true;
      SoundFileLayout layout;
      if (!ProbeSoundFile(*file, layout, why)) return fail(cue.line, why);
      o.dataOffset = layout.dataOffset;
      o.dataBytes = layout.dataBytes;
      o.audio = layout.kind == SoundFileKind::kCdAudio            ? SectorFormat::kRaw
                : layout.kind == SoundFileKind::kCdAudioBigEndian ? SectorFormat::kRawBigEndian
                                                                  : SectorFormat::kDecodedElsewhere;
    }
    for (const Mark& m : marks[f]) {
      const CueTrack& track = sheet.tracks[m.track];
      if (o.sound && track.mode != TrackMode::kAudio)
        return fail(track.line, "data track " + std::to_string(track.number) +
                                    " cannot be kept in a " + cue.typeWord + " file");
    }
    o.disc = static_cast<int>(files.size());
    files.push_back({ForMessage(cue.name), std::move(file)});
    if (o.audio == SectorFormat::kDecodedElsewhere && options.soundFrames) {
      o.frames = options.soundFrames(files.back());
      if (o.frames && (*o.frames < 0 || *o.frames > kMaxDiscSectors)) o.frames.reset();
    }
  }

  std::vector<DiscTrack> tracks(sheet.tracks.size());
  for (size_t t = 0; t < sheet.tracks.size(); ++t) {
    tracks[t].number = sheet.tracks[t].number;
    tracks[t].mode = sheet.tracks[t].mode;
  }
  std::vector<DiscSpan> spans;
  int64_t cursor = 0;  // the LBA of the next sector
  int current = -1;    // the track the last part belonged to
  const auto tooLong = [&](int line) {
    return fail(line,
                "the disc would be longer than " + std::to_string(kMaxDiscSectors) + " sectors");
  };
  // Silence after the track before `next` and before `next` itself.
  const auto enter = [&](int next) {
    if (next == current) return true;
    if (current >= 0 && sheet.tracks[current].postgap > 0) {
      spans.push_back({static_cast<int32_t>(cursor),
                       static_cast<int32_t>(sheet.tracks[current].postgap), current});
      cursor += sheet.tracks[current].postgap;
    }
    const int64_t pregap = sheet.tracks[next].pregap;
    if (pregap > 0) {
      // The first track's pregap is the two seconds every disc has before sector 0.
      const int64_t at = current < 0 ? cursor - pregap : cursor;
      if (at < -kMaxDiscSectors) return false;
      spans.push_back({static_cast<int32_t>(at), static_cast<int32_t>(pregap), next});
      if (current >= 0) cursor += pregap;
    }
    current = next;
    return cursor <= kMaxDiscSectors;
  };
  for (size_t f = 0; f < sheet.files.size(); ++f) {
    if (marks[f].empty()) continue;
    const OpenedFile& o = opened[f];
    const std::vector<Mark>& in = marks[f];
    uint64_t byte = o.dataOffset;  // where the current part starts
    int64_t frame = 0;
    for (size_t k = 0; k <= in.size(); ++k) {
      // The part from `frame` to the next mark (or the file's end) belongs to the track of the
      // mark before it; what comes before the first mark, to the first mark's track.
      const Mark& owner = in[k == 0 ? 0 : k - 1];
      const CueTrack& track = sheet.tracks[owner.track];
      const SectorFormat format = track.mode == TrackMode::kAudio
                                      ? (o.audio == SectorFormat::kRaw ? track.storage : o.audio)
                                      : track.storage;
      const uint32_t size = format == SectorFormat::kDecodedElsewhere ? 0 : track.sectorSize;
      int64_t count = 0;
      bool known = true;
      if (k < in.size()) {
        count = in[k].index->frame - frame;
      } else if (size > 0) {
        const uint64_t end = o.dataOffset + o.dataBytes;
        count = static_cast<int64_t>((end - std::min(end, byte)) / size);
      } else if (o.frames) {
        count = std::max<int64_t>(*o.frames - frame, 0);
      } else {
        known = false;
      }
      if (size > 0 && k > 0) {
        // A mark's sector must be in the file; INDEX 01 must have a sector after it too.
        const CueIndex& mark = *owner.index;
        const uint64_t end = o.dataOffset + o.dataBytes;
        if (byte > end || (mark.number == 1 && count == 0 && k == in.size() && byte >= end))
          return fail(mark.line, "track " + std::to_string(track.number) + "'s INDEX " +
                                     (mark.number == 0 ? "00 " : "01 ") + Msf(mark.frame) +
                                     " lies past the end of " + files[o.disc].name + " (" +
                                     std::to_string(o.dataBytes) + " bytes): the file is cut " +
                                     "short (at least " +
                                     std::to_string(byte + (mark.number == 1 ? size : 0) - end) +
                                     " bytes are missing) or the sheet is wrong");
      }
      if (count > kMaxDiscSectors) return tooLong(track.line);
      if (count > 0 || !known) {
        if (!enter(owner.track)) return tooLong(track.line);
        if (k > 0 && owner.index->number == 1)
          tracks[owner.track].start = static_cast<int32_t>(cursor);
        if (!known) tracks[owner.track].lengthKnown = false;
        spans.push_back({static_cast<int32_t>(cursor), static_cast<int32_t>(count), owner.track,
                         o.disc, byte, size, format, frame});
        cursor += count;
        if (cursor > kMaxDiscSectors) return tooLong(track.line);
      } else if (k > 0 && owner.index->number == 1) {
        if (!enter(owner.track)) return tooLong(track.line);
        tracks[owner.track].start = static_cast<int32_t>(cursor);
      }
      if (k < in.size()) {
        byte += uint64_t(count) * size;
        frame += count;
      }
    }
  }
  if (current >= 0 && sheet.tracks[current].postgap > 0) {
    if (cursor + sheet.tracks[current].postgap > kMaxDiscSectors)
      return tooLong(sheet.tracks[current].line);
    spans.push_back({static_cast<int32_t>(cursor),
                     static_cast<int32_t>(sheet.tracks[current].postgap), current});
  }
  return DiscImage::Create(name, std::move(files), std::move(tracks), std::move(spans), error);
}

std::unique_ptr<DiscImage> OpenCueImage(const std::filesystem::path& path, std::string& error,
                                        const CueOptions& options) {
  std::vector<uint8_t> bytes;
  if (!ReadSmallFile(path, kMaxSheetBytes, bytes, error)) return nullptr;
  CueSheet sheet;
  const std::string name = DisplayName(path);
  if (!ParseCueSheet({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, sheet, error)) {
    error = name + " " + error;
    return nullptr;
  }
  return BuildCueImage(sheet, name, FilesBeside(path), options, error);
}

}  // namespace twd3
