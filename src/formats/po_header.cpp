#include "formats/bytes.h"
#include "formats/po_file.h"

namespace twd3 {

std::string PoError::Text() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  return out + ": " + message;
}

std::string PoHeaderField(const std::string& header, const std::string& field) {
  const std::string wanted = AsciiLower(field) + ":";
  size_t start = 0;
  while (start < header.size()) {
    size_t end = header.find('\n', start);
    if (end == std::string::npos) end = header.size();
    const std::string_view line(header.data() + start, end - start);
    if (AsciiLower(line.substr(0, wanted.size())) == wanted) {
      return std::string(TrimBlanks(line.substr(wanted.size())));
    }
    start = end + 1;
  }
  return {};
}

}  // namespace twd3
