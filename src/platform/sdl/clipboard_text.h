#pragma once

#include "platform/text_sink.h"

namespace twd3 {

// Puts each text on the clipboard, for the look-up tools that watch it.
class ClipboardText : public TextSink {
 public:
  void Text(const std::string& text, const std::string& file, int line) override;
  void Choice(const std::vector<std::string>&) override {}
  void Chosen(int) override {}
  void Box(const std::string&) override {}
  void Caption(const std::string&) override {}
};

}  // namespace twd3
