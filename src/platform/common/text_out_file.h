#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/text_sink.h"

namespace twd3 {

// The text-out stream: each event as one JSON line, written at once so a reader following the
// file (or a run ended by its time limit) misses nothing. A pipe is never waited for: opening
// one nobody reads fails, and a reader that goes away or stops reading ends the stream with one
// warning, never the program (no SIGPIPE).
class TextOutFile : public TextSink {
 public:
  enum class Mode {
    kReplace,        // the command line's FILE: the run's transcript, written anew
    kAppendSession,  // settings.ini's out: a session line, then the run's events, after the
                     // sessions before; never through a link nor into a file of two names
  };
  using Warn = std::function<void(const std::string&)>;

  // Nothing when the file cannot be written; `why` says what went wrong.
  static std::unique_ptr<TextOutFile> Open(const std::string& path, Mode mode, Warn warn,
                                           std::string& why);
  ~TextOutFile() override;
  TextOutFile(const TextOutFile&) = delete;
  TextOutFile& operator=(const TextOutFile&) = delete;

  void Text(const std::string& text, const std::string& file, int line) override;
  void TextAt(const std::string& text, const std::string& file, int line, const std::string& at,
              const std::string& drawn) override;
  void TranslatedTextAt(const std::string& text, const std::string& original,
                        const std::string& file, int line, const std::string& at) override;
  void Choice(const std::vector<std::string>& options) override;
  void Chosen(int index) override;
  void Box(const std::string& text) override;
  void Answered(bool yes) override;
  void Caption(const std::string& text) override;

 private:
  TextOutFile(int fd, std::string path, Warn warn)
      : fd_(fd), path_(std::move(path)), warn_(std::move(warn)) {}
  void Write(const std::string& line);

  int fd_;
  std::string path_;
  Warn warn_;
  bool failed_ = false;
};

}  // namespace twd3
