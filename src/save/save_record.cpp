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

bool Recordable(const SaveRecord& r) {
  if (!WholeLine(r.fontFace, RecordLimits::kFaceBytes)) return false;
  if (!WholeLine(r.windowCaption, RecordLimits::kCaptionBytes)) return false;
  for (const std::string& file : r.cursorFiles) {
    if (!OneToken(file, RecordLimits::kCursorFileBytes)) return false;
  }
  if (r.varNames.size() != r.varValues.size() ||
      r.varNames.size() > static_cast<size_t>(RecordLimits::kVariables)) {
    return false;
  }
  for (const std::string& name : r.varNames) {
    if (!OneToken(name, RecordLimits::kNameBytes)) return false;
  }
  for (const SaveRecord::Sprite& s : r.sprites) {
    if (!TokenOrNone(s.file)) return false;
  }
  return TokenOrNone(r.backgroundName) && TokenOrNone(r.midiFileName) &&
         TokenOrNone(r.bgWaveName) && TokenOrNone(r.archiveFileName) &&
         TokenOrNone(r.archiveDllName) &&
         r.gosubStack.size() <= static_cast<size_t>(RecordLimits::kReturnStack);
}

// Appends lines without allocating once `out` has grown to the record's size.
class LineWriter {
 public:
  explicit LineWriter(std::string& out) : out_(out) {}
  void Text(std::string_view text) {
    out_.append(text);
    out_.push_back('\n');
  }
  void Name(std::string_view name) { Text(name.empty() ? kNone : name); }
  void Number(int32_t value) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
    out_.push_back('\n');
  }
  // Colours are 32-bit values printed as signed decimals.
  void Colour(uint32_t value) { Number(static_cast<int32_t>(value)); }

 private:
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

}  // namespace

bool FormatSaveRecord(const SaveRecord& r, std::string& out) {
  if (!Recordable(r)) return false;
  out.clear();
  LineWriter w(out);
  w.Text(r.fontFace);
  w.Text(r.windowCaption);
  for (int32_t v : {r.boldOn, r.boldShift, r.windowLeft, r.windowTop, r.windowRight, r.windowBottom,
                    r.textOriginX, r.textOriginY, r.textCols, r.textRows, r.glyphWidth,
                    r.glyphHeight, r.glyphGapX, r.glyphGapY}) {
    w.Number(v);
  }
  w.Colour(r.textColour);
  w.Number(r.fadeOutOn);
  w.Number(r.fadeStepMs);
  w.Number(r.readPos);
  w.Text(r.cursorFiles[0]);
  w.Text(r.cursorFiles[1]);
  w.Name(r.backgroundName);
  w.Number(static_cast<int32_t>(r.varNames.size()));
  for (size_t i = 0; i < r.varNames.size(); ++i) {
    w.Text(r.varNames[i]);
    w.Number(r.varValues[i]);
  }
  for (const SaveRecord::Sprite& s : r.sprites) {
    w.Number(s.left);
    w.Number(s.top);
    w.Number(s.right);
    w.Number(s.bottom);
    w.Name(s.file);
  }
  w.Number(r.mediaMode);
  w.Number(r.currentMedium);
  w.Name(r.midiFileName);
  w.Number(r.cdTrack);
  w.Number(r.transparentRed);
  w.Number(r.transparentGreen);
  w.Number(r.transparentBlue);
  w.Name(r.bgWaveName);
  w.Number(r.fontWeight);
  w.Number(r.shadeOn);
  w.Number(r.loopMusic);
  w.Number(r.glyphDelay);
  w.Number(r.shadeDX);
  w.Number(r.shadeDY);
  w.Colour(r.shadeColour);
  w.Number(r.tintFilterOn);
  w.Number(r.tintRed);
  w.Number(r.tintGreen);
  w.Number(r.tintBlue);
  w.Name(r.archiveFileName);
  w.Name(r.archiveDllName);
  w.Number(r.archiveMode);
  w.Number(r.highlightColourIndex);
  w.Number(r.normalColourIndex);
  w.Number(r.emptySlotColourIndex);
  w.Number(r.transRange);
  w.Number(static_cast<int32_t>(r.gosubStack.size()));
  for (int32_t pos : r.gosubStack) w.Number(pos);
  return true;
}

RecordParse ParseSaveRecord(std::string_view text, int64_t scenarioBytes) {
  RecordParse result;
  if (text.size() > RecordLimits::kFileBytes || std::memchr(text.data(), 0, text.size())) {
    result.fault = RecordFault::kNotText;
    return result;
  }
  auto inside = [&](int32_t pos) { return pos >= 0 && pos < scenarioBytes; };
  SaveRecord r;
  RecordReader in(text);
  in.Line(r.fontFace, RecordLimits::kFaceBytes);
  in.Line(r.windowCaption, RecordLimits::kCaptionBytes);
  for (int32_t* v : {&r.boldOn, &r.boldShift, &r.windowLeft, &r.windowTop, &r.windowRight,
                     &r.windowBottom, &r.textOriginX, &r.textOriginY, &r.textCols, &r.textRows,
                     &r.glyphWidth, &r.glyphHeight, &r.glyphGapX, &r.glyphGapY}) {
    *v = in.Number();
  }
  r.textColour = in.Colour();
  r.fadeOutOn = in.Number();
  r.fadeStepMs = in.Number();
  r.readPos = in.Number();
  if (!in.Failed() && !inside(r.readPos)) in.Fail(RecordFault::kPositionOutside);
  in.Name(r.cursorFiles[0], RecordLimits::kCursorFileBytes);
  in.Name(r.cursorFiles[1], RecordLimits::kCursorFileBytes);
  in.Name(r.backgroundName);
  const int32_t varCount = in.Number();
  if (!in.Failed() && (varCount < 0 || varCount > RecordLimits::kVariables)) {
    in.Fail(RecordFault::kTooManyVariables);
  }
  if (!in.Failed()) {
    r.varNames.resize(varCount);
    r.varValues.resize(varCount);
    for (int32_t i = 0; i < varCount && !in.Failed(); ++i) {
      in.Name(r.varNames[i]);
      r.varValues[i] = in.Number();
    }
  }
  for (SaveRecord::Sprite& s : r.sprites) {
    s.left = in.Number();
    s.top = in.Number();
    s.right = in.Number();
    s.bottom = in.Number();
    in.Name(s.file);
    if (s.file == kNone) s.file.clear();
  }
  r.mediaMode = in.Number();
  r.currentMedium = in.Number();
  in.Name(r.midiFileName);
  r.cdTrack = in.Number();
  r.transparentRed = in.Number();
  r.transparentGreen = in.Number();
  r.transparentBlue = in.Number();
  in.Name(r.bgWaveName);
  r.fontWeight = in.Number();
  r.shadeOn = in.Number();
  r.loopMusic = in.Number();
  r.glyphDelay = in.Number();
  r.shadeDX = in.Number();
  r.shadeDY = in.Number();
  r.shadeColour = in.Colour();
  r.tintFilterOn = in.Number();
  r.tintRed = in.Number();
  r.tintGreen = in.Number();
  r.tintBlue = in.Number();
  in.Name(r.archiveFileName);
  in.Name(r.archiveDllName);
  r.archiveMode = in.Number();
  r.highlightColourIndex = in.Number();
  r.normalColourIndex = in.Number();
  r.emptySlotColourIndex = in.Number();
  r.transRange = in.Number();
  const int32_t depth = in.Number();
  if (!in.Failed() && (depth < 0 || depth > RecordLimits::kReturnStack)) {
    in.Fail(RecordFault::kStackTooDeep);
  }
  if (!in.Failed()) {
    r.gosubStack.resize(depth);
    for (int32_t& pos : r.gosubStack) {
      pos = in.Number();
      if (!in.Failed() && !inside(pos)) in.Fail(RecordFault::kPositionOutside);
    }
  }
  if (r.midiFileName == kNone) r.midiFileName.clear();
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

}  // namespace twd3
