#include "platform/common/dialog_log.h"

namespace twd3 {

std::string EscapeDialogText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string BoxLogLine(std::string_view caption, std::string_view text) {
  return "[box] " + EscapeDialogText(caption) + " | " + EscapeDialogText(text);
}

std::string AskLogLine(std::string_view caption, std::string_view text, bool yes) {
  return "[ask] " + EscapeDialogText(caption) + " | " + EscapeDialogText(text) +
         (yes ? " -> yes" : " -> no");
}

}  // namespace twd3
