#include "platform/common/text_json.h"

#include "formats/json_string.h"

namespace twd3 {

std::string TextEventLine(std::string_view text, std::string_view file, int line,
                          std::string_view at, std::string_view drawn) {
  return "{\"event\":\"text\",\"text\":" + JsonString(text) +
         (drawn.empty() ? std::string() : ",\"drawn\":" + JsonString(drawn)) +
         ",\"file\":" + JsonString(file) + ",\"line\":" + std::to_string(line) +
         (at.empty() ? std::string() : ",\"at\":" + JsonString(at)) + "}\n";
}

std::string TranslatedTextEventLine(std::string_view text, std::string_view original,
                                    std::string_view file, int line, std::string_view at) {
  std::string out = TextEventLine(text, file, line, at);
  out.insert(out.size() - 2, ",\"original\":" + JsonString(original));
  return out;
}

std::string ChoiceEventLine(const std::vector<std::string>& options) {
  std::string out = "{\"event\":\"choice\",\"options\":[";
  for (size_t i = 0; i < options.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += JsonString(options[i]);
  }
  return out + "]}\n";
}

std::string ChosenEventLine(int index) {
  return "{\"event\":\"chosen\",\"index\":" + std::to_string(index) + "}\n";
}

std::string BoxEventLine(std::string_view text) {
  return "{\"event\":\"box\",\"text\":" + JsonString(text) + "}\n";
}

std::string CaptionEventLine(std::string_view text) {
  return "{\"event\":\"caption\",\"text\":" + JsonString(text) + "}\n";
}

std::string AnswerEventLine(bool yes) {
  return std::string("{\"event\":\"answer\",\"yes\":") + (yes ? "true" : "false") + "}\n";
}

std::string SessionEventLine(std::string_view time) {
  return "{\"event\":\"session\",\"time\":" + JsonString(time) + "}\n";
}

}  // namespace twd3
