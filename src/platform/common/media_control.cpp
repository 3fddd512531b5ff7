#include "platform/common/media_control.h"

#include <vector>

#include "formats/bytes.h"

namespace twd3 {
namespace {

struct Word {
  std::string_view text;
  size_t at;  // offset in the command
};

std::vector<Word> SplitWords(std::string_view text) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    words.push_back({text.substr(start, i - start), start});
  }
  return words;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Is(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (Lower(word[i]) != keyword[i]) return false;
  }
  return true;
}

// A signed decimal number of at most 18 digits; a tmsf position "t:m:s:f" gives its track.
std::optional<int64_t> ParseNumber(std::string_view word) {
  if (const size_t colon = word.find(':'); colon != std::string_view::npos) {
    word = word.substr(0, colon);
  }
  bool negative = false;
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  if (word.empty() || word.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<bool> ParseSwitch(std::string_view word) {
  if (Is(word, "on")) return true;
  if (Is(word, "off")) return false;
  return std::nullopt;
}

// Open: the flags and keyword pairs stand at the end, so an element may hold blanks.
bool ParseOpen(std::string_view text, const std::vector<Word>& words, MediaCommand& c) {
  size_t end = words.size();
  while (end > 1) {
    const std::string_view last = words[end - 1].text;
    if (Is(last, "shareable")) {
      c.shareable = true;
      --end;
    } else if (Is(last, "wait")) {
      c.wait = true;
      --end;
    } else if (Is(last, "notify")) {
      c.notify = true;
      --end;
    } else if (end > 2 && Is(words[end - 2].text, "type")) {
      c.type = AsciiLower(last);
      end -= 2;
    } else if (end > 2 && Is(words[end - 2].text, "alias")) {
      c.name = AsciiLower(last);
      end -= 2;
    } else {
      break;
    }
  }
  if (end < 2) return false;
  const size_t from = words[1].at;
  const size_t to = words[end - 1].at + words[end - 1].text.size();
  std::string_view element = text.substr(from, to - from);
  if (element.size() >= 2 && element.front() == '"' && element.back() == '"') {
    element = element.substr(1, element.size() - 2);
  }
  if (element.empty()) return false;
  c.element = std::string(element);
  if (c.name.empty()) c.name = AsciiLower(element);
  return true;
}

// The words after the name, by verb; false on a word the verb does not take.
bool ParseRest(const std::vector<Word>& words, MediaCommand& c) {
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string_view w = words[i].text;
    const bool hasNext = i + 1 < words.size();
    const std::string_view next = hasNext ? words[i + 1].text : std::string_view{};
    if (Is(w, "notify")) {
      c.notify = true;
      continue;
    }
    if (Is(w, "wait")) {
      c.wait = true;
      continue;
    }
    switch (c.verb) {
      case MediaVerb::kPlay:
      case MediaVerb::kSeek: {
        const bool isFrom = Is(w, "from") && c.verb == MediaVerb::kPlay;
        if ((!isFrom && !Is(w, "to")) || !hasNext) return false;
        auto number = ParseNumber(next);
        if (!number) return false;
        (isFrom ? c.from : c.to) = *number;
        ++i;
        break;
      }
      case MediaVerb::kStatus:
        if (!c.item.empty()) c.item += ' ';
        c.item += AsciiLower(w);
        break;
      case MediaVerb::kSet:
        if (Is(w, "time") && hasNext && Is(next, "format") && i + 2 < words.size()) {
          c.timeFormat = AsciiLower(words[i + 2].text);
          i += 2;
        } else if ((Is(w, "audio") || Is(w, "video")) && hasNext && ParseSwitch(next)) {
          (Is(w, "audio") ? c.audio : c.video) = ParseSwitch(next);
          ++i;
        } else {
          return false;
        }
        break;
      case MediaVerb::kPut: {
        if (!Is(w, "destination")) return false;
        if (!hasNext || !Is(next, "at")) break;
        if (i + 5 >= words.size()) return false;
        std::array<int64_t, 4> rect{};
        for (size_t k = 0; k < 4; ++k) {
          auto number = ParseNumber(words[i + 2 + k].text);
          if (!number) return false;
          rect[k] = *number;
        }
        c.destination = rect;
        i += 5;
        break;
      }
      case MediaVerb::kWindow: {
        if (!Is(w, "handle") || !hasNext) return false;
        auto number = ParseNumber(next);
        if (!number || *number < 0) return false;
        c.handle = static_cast<uint64_t>(*number);
        ++i;
        break;
      }
      default:
        return false;
    }
  }
  if (c.verb == MediaVerb::kStatus && c.item.empty()) return false;
  if (c.verb == MediaVerb::kSeek && !c.to) return false;
  return true;
}

}  // namespace

std::optional<MediaCommand> ParseMediaCommand(std::string_view text) {
  const std::vector<Word> words = SplitWords(text);
  if (words.size() < 2) return std::nullopt;
  static constexpr std::pair<std::string_view, MediaVerb> kVerbs[] = {
      {"open", MediaVerb::kOpen},     {"close", MediaVerb::kClose}, {"play", MediaVerb::kPlay},
      {"stop", MediaVerb::kStop},     {"seek", MediaVerb::kSeek},   {"set", MediaVerb::kSet},
      {"status", MediaVerb::kStatus}, {"put", MediaVerb::kPut},     {"window", MediaVerb::kWindow}};
  MediaCommand c;
  bool known = false;
  for (const auto& [word, verb] : kVerbs) {
    if (Is(words[0].text, word)) {
      c.verb = verb;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  if (c.verb == MediaVerb::kOpen) {
    if (!ParseOpen(text, words, c)) return std::nullopt;
    return c;
  }
  c.name = AsciiLower(words[1].text);
  if (!ParseRest(words, c)) return std::nullopt;
  return c;
}

std::optional<MediaKind> KindOfOpen(const MediaCommand& open) {
  const std::string& type = open.type.empty() ? AsciiLower(open.element) : open.type;
  if (type == "cdaudio") return MediaKind::kCdAudio;
  if (type == "sequencer") return MediaKind::kSequencer;
  if (type == "avivideo") return MediaKind::kVideo;
  return std::nullopt;
}

std::optional<std::filesystem::path> MediaFilePath(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string path(text);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::filesystem::path result(path);
  for (const auto& part : result) {
    if (part == "..") return std::nullopt;
  }
  return result;
}

bool MediaSessions::Open(const std::string& name, Session session) {
  return sessions_.emplace(name, std::move(session)).second;
}

MediaSessions::Session* MediaSessions::Find(const std::string& name) {
  auto it = sessions_.find(name);
  return it == sessions_.end() ? nullptr : &it->second;
}

}  // namespace twd3
