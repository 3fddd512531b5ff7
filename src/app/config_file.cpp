#include "app/config_file.h"

#include <span>
#include <string>

#include "formats/sjis.h"

namespace twd3 {
namespace {

constexpr size_t kMaxTokenBytes = 255;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text after the opening character up to `close` or the token's end.
std::string_view Enclosed(std::string_view token, char close) {
  std::string_view rest = token.substr(1);
  size_t end = rest.find(close);
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

}  // namespace

ConfigResult ParseConfig(std::string_view fileBytes, AppConfig& config) {
  // A file saved as UTF-8 is read as the scenario files are: converted, so that the caption and the
  // save menu's word reach the window as the author wrote them.
  std::string converted;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(fileBytes.data()),
                                       fileBytes.size());
  if (IsUtf8Scenario(bytes)) {
    Cp932Conversion strict = Utf8ToCp932Strict(bytes);
    const size_t bom = fileBytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // A character without a CP932 form becomes "?" here rather than losing the whole file.
    converted = strict.badOffset < 0 ? std::string(strict.bytes.begin(), strict.bytes.end())
                                     : Utf8ToSjis(fileBytes.substr(bom));
    fileBytes = converted;
  }
  // Text mode: Ctrl-Z ends the file (CR LF needs no care, both are blanks here).
  size_t eof = fileBytes.find('\x1a');
  if (eof != std::string_view::npos) fileBytes = fileBytes.substr(0, eof);

  size_t pos = 0;
  while (pos < fileBytes.size()) {
    while (pos < fileBytes.size() && IsSpace(fileBytes[pos])) ++pos;
    size_t start = pos;
    while (pos < fileBytes.size() && !IsSpace(fileBytes[pos])) ++pos;
    if (start == pos) break;
    // Over-long tokens are cut; the rest of such a token is dropped.
    std::string_view token = fileBytes.substr(start, std::min(pos - start, kMaxTokenBytes));

    if (token == "full" || token == "FULL") {
      config.startFullScreen = true;
    } else if (token == "autosave" || token == "AUTOSAVE") {
      config.autoSaveMode = true;
    } else if (token == "latin-text" || token == "LATIN-TEXT") {
      config.latinText = true;
    } else if (token[0] == '"') {
      config.windowCaption = std::string(Enclosed(token, '"'));
    } else if (token[0] == '<') {
      config.saveSlotWord = std::string(Enclosed(token, '>'));
    } else if (token[0] == '(') {
      config.archiveDllName = std::string(Enclosed(token, ')'));
    } else if (token[0] == '[') {
      std::string_view body = token.substr(1);
      size_t equals = body.find('=');
      // A row needs both an extension and a plug-in: a token without "=" is ignored.
      if (equals == std::string_view::npos) continue;
      std::string_view extension = body.substr(0, equals);
      std::string_view plugin = body.substr(equals + 1);
      plugin = plugin.substr(0, plugin.find(']'));
      if (!config.plugins.Register(extension, plugin)) return ConfigResult::kTooManyPlugins;
    }
  }
  return ConfigResult::kOk;
}

}  // namespace twd3
