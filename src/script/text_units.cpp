#include "script/text_units.h"

#include <map>
#include <utility>

#include "formats/sjis.h"
#include "script/diagnostic.h"
#include "script/lexer.h"
#include "script/lexical_rules.h"
#include "script/variables.h"

namespace twd3 {
namespace {

using Rules = LexicalRules;

// The walk reads parameters with the lexer's own readers; what they would report is no concern
// of a walk that only finds text.
class QuietErrors : public ScriptErrorSink {
 public:
  QuietErrors() : ScriptErrorSink(kNeverFails) {}
  void ScenarioError(const std::string&) override {}

 private:
  static constexpr bool kNeverFails = false;
};

// Markup compared as the interpreter reads it: letters in either case, blanks anywhere.
std::string NormalizeMarkup(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  }
  return out;
}

class Walker {
 public:
  explicit Walker(const ScenarioBuffer& b) : b_(b), lx_(b, pos_, variables_, errors_) {}

  std::vector<TextUnit> Walk() {
    while (b_.At(pos_) != 0) {
      FollowFile();
      const uint8_t c = b_.At(pos_);
      if (c == '\n' || Rules::IsBlank(c)) {
        ++pos_;
      } else if (c == '*') {
        Close(pos_);
        int32_t end = pos_ + 1;
        while (!Rules::IsSeparator(b_.At(end))) ++end;
        label_.assign(reinterpret_cast<const char*>(&b_.bytes[pos_ + 1]), end - pos_ - 1);
        SkipLine();
      } else if (c == ';') {
        Close(pos_);
        SkipLine();
      } else if (c >= 'A' && c <= 'Z') {
        Close(pos_);
        Statement();
      } else {
        Text();
      }
    }
    Close(pos_);
    return std::move(units_);
  }

 private:
  void FollowFile() {
    const auto& files = b_.sources.files;
    while (file_ + 1 < static_cast<int32_t>(files.size()) && pos_ >= files[file_ + 1].start) {
      ++file_;
      label_.clear();
    }
  }

  void SkipLine() {
    while (b_.At(pos_) != '\n' && b_.At(pos_) != 0) ++pos_;
    if (b_.At(pos_) == '\n') ++pos_;
  }

  // The rest of a statement: to its line end or ":", strings passed whole, a line that ends
  // with a comma going on.
  void SkipStatement() {
    int32_t lastMark = -1;
    for (;;) {
      const uint8_t c = b_.At(pos_);
      if (c == 0) return;
      if (c == '"') {
        ++pos_;
        while (b_.At(pos_) != '"' && b_.At(pos_) != 0) ++pos_;
        if (b_.At(pos_) == '"') ++pos_;
        lastMark = '"';
        continue;
      }
      ++pos_;
      if (c == ':') return;
      if (c == '\n') {
        if (lastMark != ',') return;
        continue;
      }
      if (!Rules::IsBlank(c)) lastMark = c;
    }
  }

  void StringUnit(UnitKind kind) {
    lx_.SkipWhite();
    if (b_.At(pos_) != '"') return;
    const int32_t quote = pos_;
    const std::string text = lx_.ReadString();
    if (!text.empty()) Add(TextUnit{kind, quote, pos_, {}, {}, {}});
  }

  void Statement() {
    const std::string keyword = lx_.ReadToken();
    if (keyword == "SELECT") {
      lx_.ReadNumber();
      for (;;) {
        const int32_t before = pos_;
        lx_.SkipParamSeparators();
        if (b_.At(pos_) != '"') {
          pos_ = before;
          break;
        }
        StringUnit(UnitKind::kOption);
        lx_.SkipParamSeparators();
        lx_.ReadToken();
      }
    } else if (keyword == "CAPTION") {
      StringUnit(UnitKind::kCaption);
    } else if (keyword == "WRITE") {
      lx_.ReadNumber();
      lx_.SkipParamSeparators();
      lx_.ReadNumber();
      lx_.SkipParamSeparators();
      StringUnit(UnitKind::kWrite);
    }
    SkipStatement();
  }

  // One text line, as the interpreter's text loop reads it.
  void Text() {
    if (!open_) {
      open_ = true;
      unit_ = TextUnit{UnitKind::kText, pos_, pos_, {}, {}, {}};
      runBegin_ = -1;
      lastGlyphEnd_ = -1;
      glyphs_ = false;
    }
    for (;;) {
      const int32_t at = pos_;
      const uint8_t c = b_.At(pos_);
      switch (c) {
        case 0:
          return;
        case '\n':
          ++pos_;
          return;
        case '!': {
          ++pos_;
          const uint8_t letter = b_.At(pos_);
          if (letter == 'C') {
            ++pos_;
            lx_.ReadNumber();
          } else if (letter == 'M' || letter == 'W') {
            ++pos_;
            if (b_.At(pos_) == '"') lx_.ReadString();
          } else if (letter == 'S') {
            ++pos_;
          }
          Markup(at);
          return;
        }
        case '$':
          lx_.ReadNumber();
          if (b_.At(pos_) == ',') {
            lx_.SkipParamSeparators();
            lx_.ReadNumber();
          }
          Markup(at);
          return;
        case '%': {
          ++pos_;
          const uint8_t letter = b_.At(pos_);
          if (letter == 'S' || letter == 'P' || letter == 'D' || letter == 'W') {
            ++pos_;
            lx_.ReadNumber();
          }
          Markup(at);
          return;
        }
        case '[':
          while (b_.At(pos_) != ']' && b_.At(pos_) != 0) ++pos_;
          if (b_.At(pos_) == ']') ++pos_;
          Markup(at);
          return;
        case '/':
          ++pos_;
          if (b_.At(pos_) == '\n') ++pos_;
          return;
        case '@':
          ++pos_;
          Markup(at);
          Close(pos_);
          return;
        case '\\':
          ++pos_;
          Markup(at);
          Close(pos_);
          if (b_.At(pos_) == '\n') ++pos_;
          return;
        default:
          ++pos_;
          if (b_.At(pos_) != 0) ++pos_;
          if (runBegin_ < 0) runBegin_ = at;
          lastGlyphEnd_ = pos_;
          glyphs_ = true;
          break;
      }
    }
  }

  void Markup(int32_t at) {
    unit_.runs.push_back(runBegin_ >= 0 ? TextRun{runBegin_, at} : TextRun{at, at});
    const std::string bytes(reinterpret_cast<const char*>(&b_.bytes[at]), pos_ - at);
    unit_.markup.push_back(NormalizeMarkup(SjisToUtf8(bytes)));
    runBegin_ = -1;
    lastGlyphEnd_ = pos_;
  }

  // Ends the open text unit at `at` (a wait's end, or where a statement begins).
  void Close(int32_t at) {
    if (!open_) return;
    open_ = false;
    if (runBegin_ >= 0) {
      unit_.runs.push_back(TextRun{runBegin_, lastGlyphEnd_});
      unit_.end = lastGlyphEnd_;
    } else {
      const int32_t end = lastGlyphEnd_ >= 0 ? lastGlyphEnd_ : at;
      unit_.runs.push_back(TextRun{end, end});
      unit_.end = end;
    }
    if (glyphs_) Add(std::move(unit_));
  }

  void Add(TextUnit unit) {
    std::string where = file_ >= 0 ? b_.sources.files[file_].name : std::string("?");
    if (!label_.empty()) where += " *" + SjisToUtf8(label_);
    const std::string key =
        static_cast<char>('0' + static_cast<int>(unit.kind)) + UnitSource(b_, unit, nullptr);
    const int n = ++seen_[{where, key}];
    unit.context = n > 1 ? where + " #" + std::to_string(n) : where;
    units_.push_back(std::move(unit));
  }

  const ScenarioBuffer& b_;
  int32_t pos_ = 0;
  Variables variables_;
  QuietErrors errors_;
  Lexer lx_;
  int32_t file_ = -1;
  std::string label_;
  std::map<std::pair<std::string, std::string>, int> seen_;
  std::vector<TextUnit> units_;
  bool open_ = false;
  TextUnit unit_;
  int32_t runBegin_ = -1;
  int32_t lastGlyphEnd_ = -1;
  bool glyphs_ = false;
};

// Where a number the lexer would read ends, in a translation's text.
size_t NumberEnd(std::string_view s, size_t j) {
  while (j < s.size() && (s[j] == ' ' || s[j] == '\t' || s[j] == '\n')) ++j;
  if (j < s.size() && s[j] == '$') {
    ++j;
    while (j < s.size() && !Rules::IsSeparator(static_cast<uint8_t>(s[j]))) ++j;
    return j;
  }
  while (j < s.size() && Rules::IsNumberContinuation(static_cast<uint8_t>(s[j]))) ++j;
  return j;
}

}  // namespace

std::vector<TextUnit> FindTextUnits(const ScenarioBuffer& buffer) {
  if (!buffer.Loaded()) return {};
  return Walker(buffer).Walk();
}

std::string UnitSource(const ScenarioBuffer& buffer, const TextUnit& unit, SourceTexts* texts) {
  auto piece = [&](int64_t from, int64_t to) {
    if (to <= from) return std::string();
    if (texts) return OriginalSpelling(buffer, texts, from, static_cast<size_t>(to - from));
    return std::string(reinterpret_cast<const char*>(&buffer.bytes[from]),
                       static_cast<size_t>(to - from));
  };
  if (unit.kind != UnitKind::kText) return piece(unit.begin + 1, unit.end - 1);
  std::string out;
  int64_t p = unit.begin;
  while (p < unit.end) {
    int64_t lineEnd = p;
    while (lineEnd < unit.end && buffer.At(lineEnd) != '\n') ++lineEnd;
    out += piece(p, lineEnd);
    if (lineEnd >= unit.end) break;
    out.push_back('\n');
    p = lineEnd + 1;
    while (p < unit.end && Rules::IsBlank(buffer.At(p))) ++p;
  }
  return out;
}

std::string FoldLikeLoader(std::string_view sjis) {
  std::string out(sjis);
  bool trail = false;
  for (char& ch : out) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (trail) {
      trail = false;
    } else if (c >= 'a' && c <= 'z') {
      ch = static_cast<char>(c - 32);
    }
    if (IsSjisLead(c)) trail = true;
  }
  return out;
}

SplitTranslation SplitTranslatedText(std::string_view s) {
  SplitTranslation out;
  out.runs.emplace_back();
  auto markup = [&](size_t from, size_t to) {
    out.markup.push_back(NormalizeMarkup(s.substr(from, to - from)));
    out.runs.emplace_back();
    return to;
  };
  auto upper = [&](size_t j) {
    const char c = j < s.size() ? s[j] : '\0';
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  };
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const char letter = upper(i + 1);
    // Only what reads as markup is markup: "100%", "Oh!" and "$5" stay words.
    size_t end = 0;
    if (c == '@' || c == '\\') {
      end = i + 1;
    } else if (c == '[') {
      size_t j = i + 1;
      while (j < s.size() && (s[j] == ' ' || s[j] == '-' || s[j] == '+')) ++j;
      const size_t digits = j;
      while (j < s.size() && Rules::IsDigit(static_cast<uint8_t>(s[j]))) ++j;
      while (j < s.size() && s[j] == ' ') ++j;
      if (j > digits && j < s.size() && s[j] == ']') end = j + 1;
    } else if (c == '%' && (letter == 'S' || letter == 'P' || letter == 'D' || letter == 'W')) {
      end = NumberEnd(s, i + 2);
    } else if (c == '$' && i + 1 < s.size() &&
               !Rules::IsSeparator(static_cast<uint8_t>(s[i + 1])) &&
               !Rules::IsNumberContinuation(static_cast<uint8_t>(s[i + 1]))) {
      size_t j = NumberEnd(s, i);
      if (j < s.size() && s[j] == ',') {
        while (j < s.size() && (s[j] == ',' || s[j] == ' ' || s[j] == '\t' || s[j] == '\n')) ++j;
        j = NumberEnd(s, j);
      }
      end = j;
    } else if (c == '!' && letter == 'C') {
      end = NumberEnd(s, i + 2);
    } else if (c == '!' && (letter == 'M' || letter == 'W') && i + 2 < s.size() &&
               s[i + 2] == '"') {
      const size_t close = s.find('"', i + 3);
      end = close == std::string_view::npos ? s.size() : close + 1;
    } else if (c == '!' && letter == 'S') {
      end = i + 2;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '\n') {
      i += 2;
      continue;
    }
    if (end > i) {
      i = markup(i, end);
    } else {
      out.runs.back().push_back(c);
      ++i;
    }
  }
  return out;
}

}  // namespace twd3
