#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/text_sink.h"

namespace twd3 {

// The text-out stream: each event as one JSON line, flushed at once so a reader following the
// file (or a run ended by its time limit) misses nothing.
class TextOutFile : public TextSink {
 public:
  // Nothing when the file cannot be written; `why` says what went wrong.
  static std::unique_ptr<TextOutFile> Open(const std::string& path, std::string& why);

  void Text(const std::string& text, const std::string& file, int line) override;
  void TextAt(const std::string& text, const std::string& file, int line,
              const std::string& at) override;
  void Choice(const std::vector<std::string>& options) override;
  void Chosen(int index) override;
  void Box(const std::string& text) override;
  void Caption(const std::string& text) override;

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  explicit TextOutFile(std::FILE* f) : file_(f) {}
  void Write(const std::string& line);

  std::unique_ptr<std::FILE, Closer> file_;
  bool failed_ = false;
};

}  // namespace twd3
