#pragma once

#include "platform/text_sink.h"

namespace twd3 {

// Puts each text, and a choice's options one a line (the title's entries too), on the clipboard
// and the primary selection, for the look-up tools that watch them.
class ClipboardText : public TextSink {
 public:
  void Text(const std::string& text, const std::string& file, int line) override;
  void Choice(const std::vector<std::string>& options) override;
  void Chosen(int) override {}
  void Box(const std::string&) override {}
  void Caption(const std::string&) override {}

 private:
  static void Put(const std::string& text);
};

}  // namespace twd3
