#include "platform/sdl/kana_readings.h"

#include <dlfcn.h>
#include <mecab.h>

#include <cstdint>

namespace twd3 {

KanaReadings::~KanaReadings() {
  if (tagger_) destroy_(tagger_);
  if (library_) dlclose(library_);
}

bool KanaReadings::HasKanji(std::string_view utf8) {
  for (size_t i = 0; i + 2 < utf8.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if ((b0 & 0xF0) != 0xE0) continue;
    const uint32_t c = (b0 & 0x0Fu) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6 |
                       (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
    // The unified ideographs, their extension A, and 々 (repeat the kanji before).
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005) return true;
  }
  return false;
}

bool KanaReadings::Load(std::string& error) {
  tried_ = true;
  library_ = dlopen("libmecab.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    const char* why = dlerror();
    error = std::string("no readings in kana: ") + (why ? why : "libmecab.so.2 is missing") +
            " (Debian's libmecab2 and mecab-ipadic-utf8)";
    return false;
  }
  auto make = reinterpret_cast<decltype(&mecab_new2)>(dlsym(library_, "mecab_new2"));
  auto fail = reinterpret_cast<decltype(&mecab_strerror)>(dlsym(library_, "mecab_strerror"));
  parse_ = reinterpret_cast<decltype(parse_)>(dlsym(library_, "mecab_sparse_tostr2"));
  destroy_ = reinterpret_cast<decltype(destroy_)>(dlsym(library_, "mecab_destroy"));
  if (!make || !fail || !parse_ || !destroy_) {
    error = "no readings in kana: libmecab.so.2 lacks the functions of its C interface";
    return false;
  }
  // Readings only, one line a sentence.
  tagger_ = make("-Oyomi");
  if (!tagger_) {
    const char* why = fail(nullptr);
    error = std::string("no readings in kana: MeCab did not start (") + (why ? why : "?") +
            "); is a dictionary (mecab-ipadic-utf8) installed?";
    return false;
  }
  return true;
}

std::string KanaReadings::Convert(const std::string& utf8, std::string& error) {
  if (!tagger_ && (tried_ || !Load(error))) return utf8;
  std::string out;
  size_t from = 0;
  while (from <= utf8.size()) {
    size_t end = utf8.find('\n', from);
    if (end == std::string::npos) end = utf8.size();
    const std::string line = utf8.substr(from, end - from);
    const char* read = HasKanji(line) ? parse_(tagger_, line.data(), line.size()) : nullptr;
    std::string reading = read ? read : line;
    while (!reading.empty() && (reading.back() == '\n' || reading.back() == '\r')) {
      reading.pop_back();
    }
    if (from > 0) out += '\n';
    out += reading;
    from = end + 1;
  }
  return out;
}

}  // namespace twd3
