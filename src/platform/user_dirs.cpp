#include "platform/user_dirs.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "formats/file_reading.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

fs::path Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? fs::path(home) : fs::path();
}

// An XDG variable counts only when it is absolute, as the rules say.
fs::path XdgOr(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return fs::path(value);
  const fs::path home = Home();
  return home.empty() ? fs::path() : home / fallback;
}

}  // namespace

fs::path ConfigHome() {
  return XdgOr("XDG_CONFIG_HOME", ".config");
}

fs::path DataHome() {
  return XdgOr("XDG_DATA_HOME", ".local/share");
}

fs::path StateHome() {
  return XdgOr("XDG_STATE_HOME", ".local/state");
}

fs::path UserDirFromText(std::string_view text, std::string_view key, const fs::path& home) {
  std::istringstream in{std::string(text)};
  fs::path found;
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] == '#') continue;
    std::string_view rest(line);
    rest.remove_prefix(at);
    if (!rest.starts_with(key) || rest.size() <= key.size() || rest[key.size()] != '=') continue;
    rest.remove_prefix(key.size() + 1);
    if (rest.size() < 2 || rest.front() != '"') continue;
    const size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) continue;
    std::string_view value = rest.substr(1, close - 1);
    if (value.starts_with("$HOME")) {
      if (home.empty()) continue;
      value.remove_prefix(5);
      while (value.starts_with("/")) value.remove_prefix(1);
      found = value.empty() ? home : home / std::string(value);
    } else if (value.starts_with("/")) {
      found = fs::path(std::string(value));
    }
  }
  return found;
}

fs::path PicturesDir() {
  const fs::path home = Home();
  const fs::path config = ConfigHome();
  if (!config.empty()) {
    // The file xdg-user-dirs writes holds eight lines; the cap leaves room for any edited by hand.
    std::error_code error;
    if (auto text = ReadWholeFile(config / "user-dirs.dirs", 64 << 10, error)) {
      fs::path dir = UserDirFromText(
          std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
          "XDG_PICTURES_DIR", home);
      std::error_code ec;
      if (!dir.empty() && fs::is_directory(dir, ec)) return dir;
    }
  }
  return home;
}

std::string SanitiseFileName(std::string_view utf8, size_t maxBytes) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t length = 1;
    if (c >= 0x80) {
      length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
      bool valid = length != 0 && i + length <= utf8.size();
      for (size_t k = 1; valid && k < length; ++k) {
        valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
      }
      if (!valid) length = 0;
    }
    const bool keep =
        length > 1 ||
        (length == 1 && (std::isalnum(c) || c == '-' || c == '_' || (c == '.' && !out.empty())));
    if (!keep) {
      if (!out.empty() && out.back() != '_') out += '_';
      i += length == 0 ? 1 : length;
      continue;
    }
    if (out.size() + length > maxBytes) break;
    out.append(utf8.substr(i, length));
    i += length;
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

}  // namespace twd3
