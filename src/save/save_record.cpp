#include "save/save_record.h"

#include <charconv>
#include <cstring>

namespace twd3 {
namespace {

constexpr std::string_view kNone = "none";

// White space as the C library's token reader sees it in the C locale.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool OneToken(std::string_view name, size_t limit) {
  if (name.empty() || name.size() > limit) return false;
  for (char c : name) {
    if (IsSpace(c) || c == '\0') return false;
  }
  return true;
}

// A name written as "none" when empty.
bool TokenOrNone(std::string_view name) {
  return name.empty() || OneToken(name, RecordLimits::kNameBytes);
}

bool WholeLine(std::string_view text, size_t limit) {
  return text.size() <= limit && text.find('\n') == std::string_view::npos &&
         text.find('\0') == std::string_view::npos;
}

// Whether every name of a record would read back as the field it was written from.
class RecordCheck {
 public:
  bool Recordable() const { return ok_; }

  void Line(LineField field, const std::string& text) { Require(WholeLine(text, field.limit)); }
  void Number(int32_t) {}
  void Colour(uint32_t) {}
  void Position(int32_t) {}
  void Token(size_t limit, const std::string& name) { Require(OneToken(name, limit)); }
  void Name(NoneReadsAs, const std::string& name) { Require(TokenOrNone(name)); }
  void Variables(
      std::tuple<const std::vector<std::string>&, const std::vector<int32_t>&> variables) {
    const auto& [names, values] = variables;
    Require(names.size() == values.size() &&
            names.size() <= static_cast<size_t>(RecordLimits::kVariables));
    for (const std::string& name : names) Require(OneToken(name, RecordLimits::kNameBytes));
  }
  void ReturnStack(const std::vector<int32_t>& stack) {
    Require(stack.size() <= static_cast<size_t>(RecordLimits::kReturnStack));
  }

 private:
  void Require(bool holds) { ok_ = ok_ && holds; }
  bool ok_ = true;
};

// Appends lines without allocating once `out` has grown to the record's size.
class LineWriter {
 public:
  explicit LineWriter(std::string& out) : out_(out) {}

  void Line(LineField, std::string_view text) { Text(text); }
  void Number(int32_t value) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
    out_.push_back('\n');
  }
  // Colours are 32-bit values printed as signed decimals.
  void Colour(uint32_t value) { Number(static_cast<int32_t>(value)); }
  void Position(int32_t pos) { Number(pos); }
  void Token(size_t, std::string_view name) { Text(name); }
  void Name(NoneReadsAs, std::string_view name) { Text(name.empty() ? kNone : name); }
  void Variables(
      std::tuple<const std::vector<std::string>&, const std::vector<int32_t>&> variables) {
    const auto& [names, values] = variables;
    Number(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      Text(names[i]);
      Number(values[i]);
    }
  }
  void ReturnStack(const std::vector<int32_t>& stack) {
    Number(static_cast<int32_t>(stack.size()));
    for (int32_t pos : stack) Number(pos);
  }

 private:
  void Text(std::string_view text) {
    out_.append(text);
    out_.push_back('\n');
  }

  std::string& out_;
};

// Reads the record front to back; the first fault ends the reading.
class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {}

  bool Failed() const { return fault_ != RecordFault::kNone; }
  RecordFault Fault() const { return fault_; }
  int LineNumber() const { return line_; }

  // One whole line of at most `limit` bytes, its CR LF or LF cut off.
  void Line(std::string& into, size_t limit) {
    if (Failed()) return;
    const size_t lf = text_.find('\n', pos_);
    if (lf == std::string_view::npos) return Fail(RecordFault::kCutShort);
    size_t end = lf;
    if (end > pos_ && text_[end - 1] == '\r') --end;
    if (end - pos_ > limit) return Fail(RecordFault::kLineTooLong);
    into.assign(text_.substr(pos_, end - pos_));
    pos_ = lf + 1;
    ++line_;
  }

  int32_t Number() {
    std::string_view token = Token();
    if (Failed()) return 0;
    // "%d" takes a leading plus sign too.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-') token.remove_prefix(1);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size()) Fail(RecordFault::kNotANumber);
    return value;
  }
  uint32_t Colour() { return static_cast<uint32_t>(Number()); }

  void Name(std::string& into, size_t limit = RecordLimits::kNameBytes) {
    std::string_view token = Token();
    if (Failed()) return;
    if (token.size() > limit) return Fail(RecordFault::kNameTooLong);
    into.assign(token);
  }

  void Fail(RecordFault fault) {
    if (!Failed()) fault_ = fault;
  }

 private:
  std::string_view Token() {
    if (Failed()) return {};
    while (pos_ < text_.size() && IsSpace(text_[pos_])) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    if (pos_ == text_.size()) {
      Fail(RecordFault::kCutShort);
      return {};
    }
    const size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    // Every field ends with its line end: a token that runs into the end of the text may have
    // been cut, "200" to "20".
    if (pos_ == text_.size()) {
      Fail(RecordFault::kCutShort);
      return {};
    }
    return text_.substr(start, pos_ - start);
  }

  std::string_view text_;
  size_t pos_ = 0;
  // The line at pos_, from 1.
  int line_ = 1;
  RecordFault fault_ = RecordFault::kNone;
};

// Each field from the text, in the order the fields are visited; positions must fall inside a
// scenario of `scenarioBytes` bytes.
class FieldReader {
 public:
  FieldReader(RecordReader& in, int64_t scenarioBytes) : in_(in), scenarioBytes_(scenarioBytes) {}

  void Line(LineField field, std::string& text) { in_.Line(text, field.limit); }
  void Number(int32_t& value) { value = in_.Number(); }
  void Colour(uint32_t& value) { value = in_.Colour(); }
  void Position(int32_t& pos) {
    pos = in_.Number();
    if (!in_.Failed() && !Inside(pos)) in_.Fail(RecordFault::kPositionOutside);
  }
  void Token(size_t limit, std::string& name) { in_.Name(name, limit); }
  void Name(NoneReadsAs none, std::string& name) {
    in_.Name(name);
    if (none == NoneReadsAs::kEmpty && name == kNone) name.clear();
  }
  void Variables(std::tuple<std::vector<std::string>&, std::vector<int32_t>&> variables) {
    auto& [names, values] = variables;
    const int32_t count = in_.Number();
    if (!in_.Failed() && (count < 0 || count > RecordLimits::kVariables)) {
      in_.Fail(RecordFault::kTooManyVariables);
    }
    if (in_.Failed()) return;
    names.resize(count);
    values.resize(count);
    for (int32_t i = 0; i < count && !in_.Failed(); ++i) {
      in_.Name(names[i]);
      values[i] = in_.Number();
    }
  }
  void ReturnStack(std::vector<int32_t>& stack) {
    const int32_t depth = in_.Number();
    if (!in_.Failed() && (depth < 0 || depth > RecordLimits::kReturnStack)) {
      in_.Fail(RecordFault::kStackTooDeep);
    }
    if (in_.Failed()) return;
    stack.resize(depth);
    for (int32_t& pos : stack) Position(pos);
  }

 private:
  bool Inside(int32_t pos) const { return pos >= 0 && pos < scenarioBytes_; }

  RecordReader& in_;
  int64_t scenarioBytes_;
};

}  // namespace

bool FormatSaveRecord(const SaveRecord& r, std::string& out) {
  RecordCheck check;
  VisitFields(check, r);
  if (!check.Recordable()) return false;
  out.clear();
  LineWriter writer(out);
  VisitFields(writer, r);
  return true;
}

RecordParse ParseSaveRecord(std::string_view text, int64_t scenarioBytes) {
  RecordParse result;
  if (text.size() > RecordLimits::kFileBytes || std::memchr(text.data(), 0, text.size())) {
    result.fault = RecordFault::kNotText;
    return result;
  }
  SaveRecord r;
  RecordReader in(text);
  FieldReader reader(in, scenarioBytes);
  VisitFields(reader, r);
  // Whatever follows the last position is ignored, so a file with trailing bytes still loads.
  if (in.Failed()) {
    result.fault = in.Fault();
    result.line = in.LineNumber();
    return result;
  }
  result.record = std::move(r);
  return result;
}

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string FromCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace twd3
