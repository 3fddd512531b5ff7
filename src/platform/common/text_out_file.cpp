#include "platform/common/text_out_file.h"

#include <cerrno>
#include <cstring>

#include "platform/common/text_json.h"

namespace twd3 {

std::unique_ptr<TextOutFile> TextOutFile::Open(const std::string& path, std::string& why) {
  std::FILE* f = path == "-" ? nullptr : std::fopen(path.c_str(), "w");
  if (!f) {
    why = path == "-" ? "standard output holds the runner's own lines" : std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<TextOutFile>(new TextOutFile(f));
}

void TextOutFile::Write(const std::string& line) {
  // A full disk stops the stream, never the game.
  if (failed_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() ||
      std::fflush(file_.get()) != 0) {
    failed_ = true;
  }
}

void TextOutFile::Text(const std::string& text, const std::string& file, int line) {
  Write(TextEventLine(text, file, line));
}
void TextOutFile::TextAt(const std::string& text, const std::string& file, int line,
                         const std::string& at) {
  Write(TextEventLine(text, file, line, at));
}
void TextOutFile::Choice(const std::vector<std::string>& options) {
  Write(ChoiceEventLine(options));
}
void TextOutFile::Chosen(int index) {
  Write(ChosenEventLine(index));
}
void TextOutFile::Box(const std::string& text) {
  Write(BoxEventLine(text));
}
void TextOutFile::Caption(const std::string& text) {
  Write(CaptionEventLine(text));
}

}  // namespace twd3
