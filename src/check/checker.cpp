#include "check/checker.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/command_table.h"
#include "formats/archive.h"
#include "formats/sjis.h"
#include "script/scenario_loader.h"

namespace twd3 {
namespace {

using Severity = Diagnostic::Severity;

bool IsBlank(uint8_t b) {
  return b == ' ' || b == '\t';
}
bool IsWhite(uint8_t b) {
  return IsBlank(b) || b == '\n';
}
bool IsSeparator(uint8_t b) {
  return b == ':' || b == '\t' || b == '\n' || b == ',' || b == ' ' || b == 0;
}
bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}
bool IsNumberStart(uint8_t b) {
  return b == '-' || b == '+' || b == '$' || IsDigit(b);
}

constexpr size_t kMaxToken = 511;
constexpr int32_t kDefaultCols = 19;
constexpr int32_t kDefaultRows = 13;

// Where a statement's reading stopped when it could not be read; the rest of its line is passed.
struct Stop {};

// A walk over the scenario in the order the interpreter would read it on a straight path, with
// readers that mirror the engine's but report instead of stopping.
class Analysis {
 public:
  Analysis(const ScenarioBuffer& buffer, const GameFolder& folder, SourceTexts* texts,
           CheckResult& out)
      : b_(buffer), folder_(folder), texts_(texts), out_(out) {
    const void* nul = std::memchr(buffer.bytes.data(), 0, buffer.bytes.size());
    size_ = nul ? static_cast<const uint8_t*>(nul) - buffer.bytes.data() : buffer.bytes.size();
  }

  void Run() {
    for (const SourceFile& file : b_.sources.files) {
      if (file.utf8) {
        Diagnostic d;
        d.severity = Severity::kWarning;
        d.file = file.name;
        d.message = "the file is UTF-8, not Shift_JIS; it is converted when the game loads";
        Add(std::move(d));
      }
    }
    CollectLabels();
    while (At(p_) != 0) Dispatch();
    CheckEnd();
    CheckReferences();
  }

 private:
  uint8_t At(int64_t p) const {
    return p >= 0 && static_cast<size_t>(p) < size_ ? b_.bytes[p] : 0;
  }

  Diagnostic Make(Severity severity, int64_t pos, std::string message) {
    return DiagnosticAt(b_, texts_, pos, severity, std::move(message));
  }
  Diagnostic NoteAt(int64_t pos, std::string message) {
    Diagnostic n = Make(Severity::kNote, pos, std::move(message));
    return n;
  }
  void Add(Diagnostic d) { out_.diagnostics.push_back(std::move(d)); }
  void Report(Severity severity, int64_t pos, std::string message,
              std::vector<Diagnostic> notes = {}) {
    Diagnostic d = Make(severity, pos, std::move(message));
    d.notes = std::move(notes);
    Add(std::move(d));
  }
  [[noreturn]] void Fail(int64_t pos, std::string message, std::vector<Diagnostic> notes = {}) {
    Report(Severity::kError, pos, std::move(message), std::move(notes));
    throw Stop{};
  }
  std::string Utf8(std::string_view sjis) const { return SjisToUtf8(sjis); }

  // --- labels -------------------------------------------------------------------------------

  // The same walk as the engine's label index, keeping every definition.
  void CollectLabels() {
    size_t pos = 0;
    while (At(pos) != 0) {
      if (At(pos) != '*') {
        const void* lf = std::memchr(b_.bytes.data() + pos, '\n', size_ - pos);
        if (!lf) break;
        pos = static_cast<const uint8_t*>(lf) - b_.bytes.data() + 1;
        continue;
      }
      const int32_t star = static_cast<int32_t>(pos);
      ++pos;
      while (IsWhite(At(pos))) ++pos;
      const size_t start = pos;
      while (!IsSeparator(At(pos))) ++pos;
      std::string name(reinterpret_cast<const char*>(b_.bytes.data() + start), pos - start);
      if (name.size() > kMaxToken) {
        Report(Severity::kError, star, "the label name is longer than 511 bytes");
        continue;
      }
      auto [it, added] = labels_.try_emplace(name, star);
      if (added) {
        out_.inventory.labels.push_back({name, star});
      } else {
        Report(Severity::kWarning, star,
               "label *" + Utf8(name) + " is defined again; every jump goes to the first one",
               {NoteAt(it->second, "the first definition")});
      }
    }
  }

  void Reference(const std::string& label, int64_t pos) {
    refs_.push_back({label, static_cast<int32_t>(pos)});
  }

  void CheckReferences() {
    std::vector<std::pair<int32_t, std::string_view>> ordered;
    for (const auto& [name, pos] : labels_) ordered.emplace_back(pos, name);
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string_view> names;
    for (const auto& entry : ordered) names.push_back(entry.second);
    std::unordered_set<std::string> used;
    for (const Ref& ref : refs_) {
      if (ref.label.empty() || ref.label[0] != '*') {
        Report(Severity::kError, ref.pos,
               "a label must begin with '*': \"" + Utf8(ref.label) + "\"");
        continue;
      }
      const std::string name = ref.label.substr(1);
      used.insert(name);
      if (labels_.count(name)) continue;
      std::vector<Diagnostic> notes;
      const std::string nearest = NearestWord(name, names);
      if (!nearest.empty()) {
        notes.push_back(NoteAt(labels_[nearest], "did you mean '*" + Utf8(nearest) + "'?"));
      }
      Report(Severity::kError, ref.pos, "no label *" + Utf8(name), std::move(notes));
    }
    for (const auto& [pos, name] : ordered) {
      if (name == "START" || used.count(std::string(name))) continue;
      Report(Severity::kWarning, pos, "no jump reaches label *" + Utf8(name));
    }
    for (const auto& [name, pos] : variableUses_) {
      if (!variables_.count(name)) {
        Report(Severity::kError, pos, "no DEFINE declares the variable $" + Utf8(name));
      }
    }
  }

  // --- readers ------------------------------------------------------------------------------

  void SkipWhite() {
    while (IsWhite(At(p_))) ++p_;
  }
  void SkipBlanks() {
    while (IsBlank(At(p_))) ++p_;
  }
  void SkipToLineEnd() {
    while (At(p_) != 0 && At(p_) != '\n') ++p_;
  }

  struct Token {
    std::string text;
    int64_t pos;
  };

  Token ReadToken() {
    SkipWhite();
    Token t{{}, p_};
    while (!IsSeparator(At(p_))) t.text.push_back(static_cast<char>(At(p_++)));
    if (t.text.size() > kMaxToken) Fail(t.pos, "the word is longer than 511 bytes");
    return t;
  }

  Token ReadString() {
    SkipWhite();
    Token t{{}, p_};
    if (At(p_) != '"') Fail(p_, "a string in double quotes is expected here");
    ++p_;
    while (At(p_) != '"') {
      if (At(p_) == 0) Fail(t.pos, "the string is not closed before the end of the scenario");
      t.text.push_back(static_cast<char>(At(p_++)));
    }
    ++p_;
    if (t.text.size() > kMaxToken) Fail(t.pos, "the string is longer than 511 bytes");
    return t;
  }

  // A number; nothing for a variable, whose value is not known before the game runs.
  std::optional<int64_t> ReadNumber() {
    SkipWhite();
    const int64_t start = p_;
    if (!IsNumberStart(At(p_))) Fail(p_, "a number is expected here");
    if (At(p_) == '$') {
      ++p_;
      Token name = ReadToken();
      variableUses_.emplace_back(name.text, start);
      return std::nullopt;
    }
    bool negative = false;
    if (At(p_) == '-' || At(p_) == '+') negative = At(p_++) == '-';
    int64_t value = 0;
    while (IsDigit(At(p_))) value = std::min<int64_t>(value * 10 + (At(p_++) - '0'), 1LL << 32);
    while (At(p_) == '-' || At(p_) == '+' || IsDigit(At(p_))) ++p_;
    return negative ? -value : value;
  }

  void Separators() {
    SkipBlanks();
    while (At(p_) == ',' || At(p_) == '\n') ++p_;
  }

  void Numbers(int count) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) Separators();
      ReadNumber();
    }
  }

  void EndStatement() {
    SkipBlanks();
    // The LF a statement ends with adds no row; after ':' the dispatch meets the LF.
    if (At(p_) == '\n' || At(p_) == ':') {
      ++p_;
      return;
    }
    Fail(p_, "unexpected text after the statement's parameters");
  }

  Token ReadVariable() {
    Token t = ReadToken();
    if (t.text.empty() || t.text[0] != '$') Fail(t.pos, "a variable ($name) is expected here");
    variableUses_.emplace_back(t.text.substr(1), t.pos);
    return t;
  }

  void Flag(std::optional<int64_t> n, int64_t pos, bool allowAll) {
    if (n && !(*n >= 0 && *n <= 99) && !(allowAll && *n == -1)) {
      Report(Severity::kError, pos,
             "flag " + std::to_string(*n) + " does not exist; the global flags are 0 to 99");
    }
  }

  // A file the game will open by this name, looked for as the engine looks for it.
  void File(const Token& name, const char* kind) {
    if (name.text.empty()) return;
    const std::string spelled = OriginalSpelling(b_, texts_, name.pos + 1, name.text.size());
    const std::string shown = Utf8(spelled.empty() ? name.text : spelled);
    const bool picture = std::string_view(kind) == "picture";
    if (picture && archiveMode_) {
      if (ArchiveHas(name.text)) return;
      Report(Severity::kError, name.pos,
             "the picture \"" + shown + "\" is not in the archive \"" +
                 Utf8(archive_) + "\"");
      return;
    }
    // A long scenario names the same few files again and again; the folder is asked once each.
    auto found = found_.find(name.text);
    if (found == found_.end()) found = found_.emplace(name.text, folder_.Find(name.text)).first;
    const std::optional<std::filesystem::path>& path = found->second;
    if (!path) {
      Report(Severity::kError, name.pos,
             "no " + std::string(kind) + " \"" + shown + "\" in the game folder");
      return;
    }
    std::string written = spelled;
    for (char& c : written) {
      if (c == '\\') c = '/';
    }
    const std::string actual = path->lexically_relative(folder_.Root()).generic_string();
    if (!written.empty() && written != actual) {
      Report(Severity::kWarning, name.pos,
             "\"" + Utf8(written) + "\" is found only by ignoring case: the file is \"" +
                 actual + "\"");
    }
  }

  bool ArchiveHas(const std::string& name) {
    const std::optional<std::filesystem::path> path = folder_.Find(archive_);
    if (!path) return false;
    return ExtractArchiveEntry(*path, name).status == ArchiveStatus::kExtracted;
  }

  // --- the page ----------------------------------------------------------------------------

  void PageClear() {
    col_ = row_ = 0;
    pageKnown_ = true;
    pageStart_ = -1;
  }
  void PageUnknown() { pageKnown_ = false; }
  void Glyph(int64_t pos) {
    if (!pageKnown_) return;
    if (col_ == 0 && row_ == 0) pageStart_ = pos;
    if (++col_ >= cols_) {
      col_ = 0;
      ++row_;
      if (row_ >= rows_) Overflow(pos);
    }
  }
  void NewRow() {
    if (!pageKnown_) return;
    col_ = 0;
    if (++row_ >= rows_) Overflow(p_ - 1);
  }
  void Overflow(int64_t pos) {
    std::vector<Diagnostic> notes;
    if (pageStart_ >= 0) notes.push_back(NoteAt(pageStart_, "this page began here"));
    Report(Severity::kWarning, pos,
           "the page overflows here (" + std::to_string(rows_) + " rows of " +
               std::to_string(cols_) + " cells); end a page with \\ or TEXT CLEAR",
           std::move(notes));
    PageUnknown();
  }

  // --- statements ---------------------------------------------------------------------------

  void Dispatch() {
    const uint8_t c = At(p_);
    if (c == '\n') {
      NewRow();
      ++p_;
    } else if (IsBlank(c)) {
      ++p_;
    } else if (c == '*') {
      // Where a jump lands the page is not known; assume the emptiest, so no warning is false.
      if (!pageKnown_) PageClear();
      SkipToLineEnd();
      if (At(p_) == '\n') ++p_;
    } else if (c == ';') {
      SkipToLineEnd();
      if (At(p_) == '\n') ++p_;
    } else if (c >= 'A' && c <= 'Z') {
      const int64_t start = p_;
      try {
        Statement();
      } catch (const Stop&) {
        SkipToLineEnd();
        if (At(p_) == '\n') ++p_;
      }
      if (last_.pos != start) last_ = {start, false};
    } else {
      const int64_t start = p_;
      Text();
      last_ = {start, false};
    }
  }

  void Statement() {
    const Token keyword = ReadToken();
    const std::string& k = keyword.text;
    const int64_t at = keyword.pos;
    auto is = [&](std::string_view word) { return k == word; };
    auto terminal = [&] { last_ = {at, true}; };
    if (is("GOTO")) {
      const Token label = ReadToken();
      Reference(label.text, label.pos);
      SkipToLineEnd();
      terminal();
      PageUnknown();
    } else if (is("GOSUB")) {
      const Token label = ReadToken();
      Reference(label.text, label.pos);
      EndStatement();
    } else if (is("RETURN") || is("END") || is("QUIT")) {
      SkipToLineEnd();
      terminal();
      PageUnknown();
    } else if (is("IF")) {
      ReadNumber();
      const Token op = ReadToken();
      static constexpr std::string_view kOps[] = {"==", "!=", ">", "<", ">=", "<="};
      if (std::find(std::begin(kOps), std::end(kOps), op.text) == std::end(kOps)) {
        Fail(op.pos, "IF compares with ==, !=, >, <, >= or <=, between blanks");
      }
      ReadNumber();
      const Token then = ReadToken();
      if (then.text != "THEN") Fail(then.pos, "IF is written IF a op b THEN *LABEL");
      const Token label = ReadToken();
      Reference(label.text, label.pos);
      EndStatement();
    } else if (is("ON") || is("OFF")) {
      SkipWhite();
      const int64_t pos = p_;
      Flag(ReadNumber(), pos, false);
      const Token label = ReadToken();
      Reference(label.text, label.pos);
      EndStatement();
    } else if (is("SET") || is("RESET")) {
      SkipWhite();
      const int64_t pos = p_;
      Flag(ReadNumber(), pos, is("RESET"));
      EndStatement();
    } else if (is("CLICK") || is("RESETTIMER") || is("DEBUG") || is("BOLDOFF") ||
               is("MOSAICOUT") || is("MONO") || is("MONOOFF") || is("NEGA") ||
               is("ARCOFF") || is("BGSTOP") || is("STOP") || is("FADEOFF") || is("STOPAVI")) {
      if (is("ARCOFF")) archiveMode_ = false;
      EndStatement();
    } else if (is("WAIT") || is("DELAY") || is("WAITTIMER") || is("QUAKEX") || is("QUAKEY") ||
               is("TRANSRANGE") || is("CD") || is("FADEON") || is("SAVE") || is("LOAD") ||
               is("BOLDON") || is("SHADECOLOR")) {
      ReadNumber();
      EndStatement();
    } else if (is("TRAP")) {
      const Token word = ReadToken();
      if (word.text != "OFF" && word.text != "VOID") Reference(word.text, word.pos);
      EndStatement();
    } else if (is("CAPTION")) {
      ReadString();
      EndStatement();
    } else if (is("DEFINE")) {
      for (;;) {
        const Token name = ReadToken();
        if (name.text.empty() || name.text[0] != '$') {
          Fail(name.pos, "DEFINE names variables, each beginning with $");
        }
        variables_.insert(name.text.substr(1));
        SkipBlanks();
        if (At(p_) != ',') break;
        ++p_;
      }
      EndStatement();
    } else if (is("MOV") || is("ADD") || is("SUB") || is("MUL") || is("DIV") || is("MOD")) {
      ReadVariable();
      Separators();
      ReadNumber();
      EndStatement();
    } else if (is("INC") || is("DEC")) {
      ReadVariable();
      EndStatement();
    } else if (is("RND")) {
      ReadVariable();
      Separators();
      Numbers(2);
      EndStatement();
    } else if (is("TEXT")) {
      const Token word = ReadToken();
      if (word.text != "CLEAR" && word.text != "OFF") Fail(word.pos, "TEXT is TEXT CLEAR or TEXT OFF");
      EndStatement();
      PageClear();
    } else if (is("LOCATE")) {
      SkipWhite();
      std::optional<int64_t> c = ReadNumber();
      Separators();
      std::optional<int64_t> r = ReadNumber();
      EndStatement();
      if (c && r) {
        col_ = static_cast<int32_t>(std::clamp<int64_t>(*c, INT32_MIN, INT32_MAX));
        row_ = static_cast<int32_t>(std::clamp<int64_t>(*r, INT32_MIN, INT32_MAX));
        pageKnown_ = true;
      } else {
        PageUnknown();
      }
    } else if (is("WINDOW") || is("FONT")) {
      Numbers(4);
      if (is("FONT")) {
        Separators();
        ReadString();
      }
      EndStatement();
    } else if (is("PAGE")) {
      std::optional<int64_t> v[4];
      for (int i = 0; i < 4; ++i) {
        if (i > 0) Separators();
        v[i] = ReadNumber();
      }
      EndStatement();
      PageClear();
      if (v[2] && v[3]) {
        cols_ = static_cast<int32_t>(std::clamp<int64_t>(*v[2], 1, INT32_MAX));
        rows_ = static_cast<int32_t>(std::clamp<int64_t>(*v[3], INT32_MIN, INT32_MAX));
      } else {
        PageUnknown();
      }
    } else if (is("WRITE")) {
      Numbers(2);
      Separators();
      ReadString();
      EndStatement();
    } else if (is("DEFCOLOR") || is("TRANSPARENT")) {
      Numbers(3);
      EndStatement();
    } else if (is("SHADEPLACE") || is("ZOOM")) {
      Numbers(2);
      EndStatement();
    } else if (is("SHADE") || is("MEDIA") || is("LOOP") || is("MONOCRO")) {
      ReadToken();
      EndStatement();
    } else if (is("CURSOR")) {
      ReadNumber();
      Separators();
      File(ReadString(), "picture");
      EndStatement();
    } else if (is("SELECT")) {
      Select(at);
      terminal();
    } else if (is("TITLE")) {
      EndStatement();
    } else if (is("BG")) {
      SkipWhite();
      if (At(p_) == '"') {
        File(ReadString(), "picture");
      } else {
        const Token word = ReadToken();
        if (word.text != "BLACK" && word.text != "WHITE" && word.text[0] != '#') {
          Fail(word.pos, "BG takes a picture in quotes, BLACK, WHITE or #rrggbb");
        }
      }
      EndStatement();
    } else if (is("PLACE")) {
      ReadNumber();
      Separators();
      Numbers(4);
      EndStatement();
    } else if (is("PUTSP")) {
      ReadNumber();
      Separators();
      File(ReadString(), "picture");
      EndStatement();
    } else if (is("DELSP")) {
      ReadNumber();
      EndStatement();
    } else if (is("ARCON")) {
      const Token name = ReadString();
      File(name, "archive");
      archive_ = name.text;
      archiveMode_ = true;
      EndStatement();
    } else if (is("PRINT")) {
      std::optional<int64_t> n = ReadNumber();
      if (n && *n == 8) {
        Separators();
        ReadNumber();
      }
      EndStatement();
    } else if (is("MIDI")) {
      File(ReadString(), "MIDI file");
      EndStatement();
    } else if (is("WAVE") || is("BGWAVE")) {
      File(ReadString(), "sound");
      EndStatement();
    } else if (is("AVI")) {
      File(ReadString(), "movie");
      EndStatement();
    } else {
      UnknownKeyword(keyword);
    }
  }

  void Select(int64_t at) {
    SkipWhite();
    const int64_t countPos = p_;
    std::optional<int64_t> n = ReadNumber();
    if (n && (*n < 2 || *n > 9)) Fail(countPos, "SELECT offers 2 to 9 options");
    if (!n) Fail(countPos, "SELECT's number of options must be written as a number");
    GameInventory::Select select;
    select.pos = static_cast<int32_t>(at);
    Separators();
    for (int64_t i = 0; i < *n; ++i) {
      if (i > 0) Separators();
      ReadString();
      Separators();
      const Token label = ReadToken();
      Reference(label.text, label.pos);
      select.options.push_back({label.text, static_cast<int32_t>(label.pos)});
    }
    out_.inventory.selects.push_back(std::move(select));
    EndStatement();
    PageUnknown();
  }

  void UnknownKeyword(const Token& keyword) {
    // Prose that begins with a Latin letter reads as a command: the author's spelling shows it.
    const std::string written = OriginalSpelling(b_, texts_, keyword.pos, keyword.text.size());
    const bool lower = std::any_of(written.begin(), written.end(),
                                   [](char c) { return c >= 'a' && c <= 'z'; });
    bool sentence = false;
    // A string literal's text says nothing of the line: "CAPTON "デモ"" is a misspelt command.
    for (int64_t q = keyword.pos; !sentence && At(q) != '\n' && At(q) != 0 && At(q) != '"'; ++q) {
      sentence = At(q) >= 0x80 || At(q) == '.' || At(q) == '!' || At(q) == '?' || At(q) == '\'';
    }
    const std::string nearest = NearestWord(keyword.text, kCommandKeywords);
    if (sentence || (lower && nearest.empty())) {
      Fail(keyword.pos, "this text line begins with a Latin letter, so it is read as a command",
           {NoteAt(keyword.pos,
                   "begin the line with a full-width character, or write the letters full-width")});
    }
    std::vector<Diagnostic> notes;
    if (!nearest.empty()) notes.push_back(NoteAt(keyword.pos, "did you mean '" + nearest + "'?"));
    Fail(keyword.pos, "unknown command '" + Utf8(keyword.text) + "'", std::move(notes));
  }

  // --- text ---------------------------------------------------------------------------------

  // One run of text up to where the interpreter dispatches afresh.
  void Text() {
    for (;;) {
      const int64_t pos = p_;
      const uint8_t c = At(p_);
      switch (c) {
        case 0:
          return;
        case '\n':
          NewRow();
          ++p_;
          return;
        case '@':
          ++p_;
          return;
        case '\\':
          ++p_;
          if (At(p_) == '\n') ++p_;
          PageClear();
          return;
        case '/':
          ++p_;
          if (At(p_) != '\n') {
            Report(Severity::kError, pos, "'/' in text must stand at the end of its line");
            SkipToLineEnd();
          }
          if (At(p_) == '\n') ++p_;
          return;
        case '[': {
          ++p_;
          std::string digits;
          while (At(p_) != ']' && At(p_) != 0 && At(p_) != '\n') digits.push_back(At(p_++));
          if (At(p_) != ']') {
            Report(Severity::kError, pos, "the colour '[' has no closing ']' on its line");
            SkipToLineEnd();
            return;
          }
          ++p_;
          const long n = std::strtol(digits.c_str(), nullptr, 10);
          if (n < 0 || n > 19) {
            Report(Severity::kError, pos, "text colours are 0 to 19");
          }
          return;
        }
        case '%': {
          ++p_;
          const uint8_t letter = At(p_);
          if (letter != 'S' && letter != 'P' && letter != 'D' && letter != 'W') {
            Report(Severity::kError, pos, "'%' in text is followed by S, P, D or W and a number");
            SkipToLineEnd();
            return;
          }
          ++p_;
          Guarded([&] { ReadNumber(); });
          return;
        }
        case '$':
          Guarded([&] {
            ReadNumber();
            if (At(p_) == ',') {
              Separators();
              ReadNumber();
            }
          });
          return;
        case '!': {
          ++p_;
          const uint8_t letter = At(p_);
          if (letter == 'C') {
            ++p_;
            Guarded([&] { ReadNumber(); });
          } else if (letter == 'M' || letter == 'W') {
            ++p_;
            if (At(p_) != '"') {
              Report(Severity::kError, pos, "!M and !W are followed at once by a file name in quotes");
              SkipToLineEnd();
              return;
            }
            Guarded([&] { File(ReadString(), letter == 'M' ? "MIDI file" : "sound"); });
          } else if (letter == 'S') {
            ++p_;
          } else {
            Report(Severity::kError, pos, "'!' in text is followed by C, M, W or S");
            SkipToLineEnd();
          }
          return;
        }
        default: {
          // Two bytes make a cell, whatever they are.
          ++p_;
          if (At(p_) == '\n') {
            SwallowedLineEnd(pos);
            ++p_;
            Glyph(pos);
            break;
          }
          if (At(p_) != 0) ++p_;
          Glyph(pos);
          break;
        }
      }
    }
  }

  template <typename F>
  void Guarded(F read) {
    try {
      read();
    } catch (const Stop&) {
      SkipToLineEnd();
    }
  }

  // A cell that pairs the last byte of a line with its LF: the next line continues the text.
  void SwallowedLineEnd(int64_t pos) {
    // The odd byte is the last of a run of single-byte characters.
    int64_t start = pos;
    while (start > 0 && At(start - 1) < 0x80 && At(start - 1) != '\n' && !IsBlank(At(start - 1))) {
      --start;
    }
    const int64_t next = p_ + 1;
    int64_t q = next;
    while (IsBlank(At(q))) ++q;
    const uint8_t first = At(q);
    if ((first >= 'A' && first <= 'Z') || first == '*' || first == ';') {
      std::string word;
      for (int64_t r = q; !IsSeparator(At(r)) && word.size() < 32; ++r) word.push_back(At(r));
      Report(Severity::kError, pos,
             "an odd number of half-width characters ends this line, so its line end is drawn "
             "as text and the next line is not read as a statement",
             {NoteAt(q, "this line is drawn as text: '" + Utf8(word) + "'"),
              NoteAt(pos, "add a half-width space, or write the characters full-width")});
    } else {
      Report(Severity::kWarning, pos,
             "an odd number of half-width characters ends this line, so the next line "
             "continues on the same row");
    }
  }

  void CheckEnd() {
    if (last_.pos < 0 || last_.terminal) return;
    Report(Severity::kError, last_.pos,
           "the scenario can run off its end after this statement; end it with a jump, END or "
           "QUIT");
  }

  const ScenarioBuffer& b_;
  const GameFolder& folder_;
  SourceTexts* texts_;
  CheckResult& out_;
  size_t size_ = 0;
  int64_t p_ = 0;

  struct Ref {
    std::string label;
    int32_t pos;
  };
  std::unordered_map<std::string, int32_t> labels_;
  std::vector<Ref> refs_;
  std::set<std::string> variables_;
  std::vector<std::pair<std::string, int64_t>> variableUses_;

  struct Last {
    int64_t pos = -1;
    bool terminal = false;
  } last_;

  bool pageKnown_ = true;
  int32_t col_ = 0, row_ = 0, cols_ = kDefaultCols, rows_ = kDefaultRows;
  int64_t pageStart_ = -1;

  bool archiveMode_ = false;
  std::string archive_;
  std::unordered_map<std::string, std::optional<std::filesystem::path>> found_;
};

}  // namespace

CheckResult CheckScenario(const ScenarioBuffer& buffer, const GameFolder& folder,
                          SourceTexts* texts) {
  CheckResult result;
  Analysis(buffer, folder, texts, result).Run();
  for (const Diagnostic& d : result.diagnostics) {
    if (d.severity == Diagnostic::Severity::kError) ++result.errors;
    if (d.severity == Diagnostic::Severity::kWarning) ++result.warnings;
  }
  // In scenario order, as a compiler reports.
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                   [&](const Diagnostic& a, const Diagnostic& b) {
                     auto fileIndex = [&](const std::string& name) {
                       for (size_t i = 0; i < buffer.sources.files.size(); ++i) {
                         if (buffer.sources.files[i].name == name) return i;
                       }
                       return buffer.sources.files.size();
                     };
                     const size_t fa = fileIndex(a.file), fb = fileIndex(b.file);
                     if (fa != fb) return fa < fb;
                     if (a.line != b.line) return a.line < b.line;
                     return a.column < b.column;
                   });
  return result;
}

CheckResult CheckGame(const GameFolder& folder) {
  ScenarioBuffer buffer;
  const ScenarioLoad load = LoadScenario(folder, buffer);
  CheckResult result;
  auto fail = [&](Diagnostic d) {
    ++result.errors;
    result.diagnostics.push_back(std::move(d));
    return result;
  };
  for (const ScenarioLoad::Failure& f : load.unreadable) {
    Diagnostic d;
    d.file = f.name;
    d.message = "cannot read the file: " + f.error.message();
    ++result.errors;
    result.diagnostics.push_back(std::move(d));
  }
  switch (load.status) {
    case ScenarioLoad::Status::kLoaded:
      break;
    case ScenarioLoad::Status::kNoScenario: {
      Diagnostic d;
      d.file = "0.txt";
      d.message = "no scenario: the game folder has no 0.txt or 0.scp";
      return fail(std::move(d));
    }
    case ScenarioLoad::Status::kTooLarge: {
      Diagnostic d;
      d.file = "0.txt";
      d.message = "the scenario files hold " + std::to_string(load.totalBytes) +
                  " bytes together; the limit is 256 MB";
      return fail(std::move(d));
    }
    case ScenarioLoad::Status::kBadCharacter:
      return fail(BadCharacterDiagnostic(load.badCharacter));
  }
  SourceTexts texts(folder);
  CheckResult checked = CheckScenario(buffer, folder, &texts);
  checked.errors += result.errors;
  checked.diagnostics.insert(checked.diagnostics.begin(), result.diagnostics.begin(),
                             result.diagnostics.end());
  return checked;
}

}  // namespace twd3
