#include "script/lexer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "formats/sjis.h"
#include "script/diagnostic.h"
#include "script/lexical_rules.h"
#include "script/params.h"

namespace twd3 {
namespace {

using Rules = LexicalRules;

}  // namespace

std::string Message(std::string_view utf8) {
  return Utf8ToSjis(utf8);
}

std::string FormatMessage(std::string_view utf8Template, std::string_view sjisArg) {
  size_t at = utf8Template.find("%s");
  if (at == std::string_view::npos) return Utf8ToSjis(utf8Template);
  std::string out = Utf8ToSjis(utf8Template.substr(0, at));
  out.append(sjisArg);
  out += Utf8ToSjis(utf8Template.substr(at + 2));
  return out;
}

void Lexer::ReportError(std::string_view utf8) {
  Error(Message(utf8));
}

std::string Lexer::ReadToken() {
  return std::string(ReadTokenView());
}

std::string Lexer::ReadString() {
  SkipWhite();
  Mark();
  if (Peek() != '"') {
    ParameterError(Message("文字列を指定すべき場所に、文字列が来ませんでした"));
    return {};
  }
  ranOn_ = -1;
  ++pos_;
  std::string text;
  for (;;) {
    uint8_t b = Peek();
    if (b == 0) {
      // Never read past the end of the scenario.
      ErrorDetail detail;
      detail.stderrMessage = "the string that starts here is not closed";
      Error(Message("文字列の終わりの\"がありません"), detail);
      return text;
    }
    if (b == '"') {
      ++pos_;
      return text;
    }
    if (text.size() == kMaxToken) {
      Error(Message("文字列が長すぎます"));
      return text;
    }
    text.push_back(static_cast<char>(b));
    ++pos_;
  }
}

std::string Lexer::ReadWrittenString() {
  std::string text = ReadString();
  // The string's bytes lie right after the quote the reader marked.
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>(buffer_.WrittenAt(int64_t{mark_} + 1 + static_cast<int64_t>(i)));
  }
  return text;
}

int32_t Lexer::ReadNumber() {
  SkipWhite();
  Mark();
  uint8_t b = Peek();
  if (b == 0 || !Rules::IsNumberStart(b)) {
    ParameterError(Message("数字を指定すべき場所に、数字が来ませんでした"));
    return 0;
  }
  ranOn_ = -1;
  if (b != '$') {
    // atoi: optional sign, then digits; out-of-range values saturate.
    int64_t p = pos_;
    bool negative = false;
    if (buffer_.At(p) == '-' || buffer_.At(p) == '+') negative = buffer_.At(p++) == '-';
    int64_t value = 0;
    while (Rules::IsDigit(buffer_.At(p))) {
      value = value * 10 + (buffer_.At(p++) - '0');
      if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    while (Rules::IsNumberContinuation(Peek())) ++pos_;
    return static_cast<int32_t>(value);
  }
  const int32_t dollar = pos_++;
  std::string name = ReadToken();
  // A variable stands where its "$" does, for errors about it or its value.
  MarkAt(dollar);
  int index = variables_.Find(name);
  if (index < 0) {
    Error(FormatMessage("定義されていない変数$%sを参照しようとしました", name));
    return 0;
  }
  return variables_.values[index];
}

void Lexer::SkipParamSeparators() {
  SkipBlanks();
  // A line end right after a parameter ends the statement's own lines; one after a comma is the
  // author going on to the next line on purpose.
  bool comma = false;
  while (Peek() == ',' || Peek() == '\n') {
    if (Peek() == ',') comma = true;
    if (Peek() == '\n' && !comma && ranOn_ < 0 && statement_ >= 0) ranOn_ = pos_;
    ++pos_;
  }
}

void Lexer::ParameterError(const std::string& message) {
  if (ranOn_ < 0 || statement_ < 0) {
    Error(message);
    return;
  }
  ErrorDetail detail;
  detail.missingParameter = true;
  detail.notePos = mark_;
  detail.notes.push_back(
      "the statement's line ends before this parameter; the game looked for it here");
  mark_ = statement_;
  ranOn_ = -1;
  Error(message, detail);
}

bool Lexer::FindLabel(std::string_view label) {
  if (label.empty() || label[0] != '*') {
    Error(Message("ラベル名の先頭には必ず*を付けてください"));
    pos_ = -1;
    return false;
  }
  const LabelIndex& index = buffer_.labels;
  auto it = index.targets.find(std::string(label.substr(1)));
  bool overlongFirst = index.firstOverlongOrder >= 0 &&
                       (it == index.targets.end() || it->second.order > index.firstOverlongOrder);
  if (overlongFirst) {
    // A scan from the top would have met the over-long label token first.
    Error(Message("トークンが長すぎます"));
    pos_ = -1;
    return false;
  }
  if (it == index.targets.end()) {
    ErrorDetail detail;
    // In scenario order, not hash order: the first label line wins a tie.
    std::vector<std::pair<int32_t, std::string_view>> ordered;
    ordered.reserve(index.targets.size());
    for (const auto& [name, target] : index.targets) ordered.emplace_back(target.order, name);
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string_view> names;
    names.reserve(ordered.size());
    for (const auto& entry : ordered) names.push_back(entry.second);
    const std::string nearest = NearestWord(label.substr(1), names);
    if (!nearest.empty()) {
      detail.notes.push_back("did you mean '*" + SjisToUtf8(nearest) + "'?");
      detail.notePos = index.targets.find(nearest)->second.linePos;
    }
    Error(FormatMessage("ラベル%sが見つかりません。", label), detail);
    pos_ = -1;
    return false;
  }
  pos_ = it->second.readPos;
  if (coverage) ++coverage->labelsReached[it->second.linePos];
  return true;
}

LabelIndex BuildLabelIndex(const std::vector<uint8_t>& bytes) {
  // The same walk a jump makes: line by line from the top; a "*" line's name is a token, which
  // may start on a later line since the token reader skips line ends first.
  LabelIndex index;
  // A NUL anywhere ends the scenario.
  const void* nul = std::memchr(bytes.data(), 0, bytes.size());
  const size_t size = nul ? static_cast<const uint8_t*>(nul) - bytes.data() : bytes.size();
  auto at = [&](size_t p) -> uint8_t { return p < size ? bytes[p] : 0; };
  size_t pos = 0;
  int32_t order = 0;
  while (at(pos) != 0) {
    if (at(pos) != '*') {
      const void* lf = std::memchr(bytes.data() + pos, '\n', size - pos);
      if (!lf) break;
      pos = static_cast<const uint8_t*>(lf) - bytes.data() + 1;
      continue;
    }
    const int32_t star = static_cast<int32_t>(pos);
    ++pos;
    while (Rules::IsWhite(at(pos))) ++pos;
    size_t start = pos;
    while (!Rules::IsSeparator(at(pos)) && pos - start < Lexer::kMaxToken) ++pos;
    bool overlong = !Rules::IsSeparator(at(pos));
    if (overlong) {
      if (index.firstOverlongOrder < 0) index.firstOverlongOrder = order;
    } else {
      std::string name(reinterpret_cast<const char*>(bytes.data() + start), pos - start);
      int32_t after = static_cast<int32_t>(at(pos) == '\n' ? pos + 1 : pos);
      index.targets.try_emplace(std::move(name), LabelIndex::Target{after, star, order});
    }
    ++order;
  }
  return index;
}

}  // namespace twd3
