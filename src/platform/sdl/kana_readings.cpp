#include "platform/sdl/kana_readings.h"

#include <dlfcn.h>
#include <mecab.h>

#include <cstdint>

namespace twd3 {
namespace {

// Full-width letters and digits (ｔｗｄ３), which the voice spells out as "letter", made plain.
std::string HalfWidthAscii(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 == 0xEF && i + 2 < utf8.size()) {
      const uint32_t c = (b0 & 0x0Fu) << 12 |
                         (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6 |
                         (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      if (c >= 0xFF01 && c <= 0xFF5E) {
        out.push_back(static_cast<char>(c - 0xFF01 + 0x21));
        i += 2;
        continue;
      }
    }
    out.push_back(utf8[i]);
  }
  return out;
}

}  // namespace

KanaReadings::~KanaReadings() {
  if (tagger_) destroy_(tagger_);
  if (library_) dlclose(library_);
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
  // Each word as it is pronounced (the IPA dictionary's ninth field: は as ワ, long vowels as ー),
  // a word the dictionary lacks as written, the spaces between kept, one line a sentence.
  tagger_ = make("-F%pS%f[8] -U%pS%M -E\\n");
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
    const std::string line = HalfWidthAscii(std::string_view(utf8).substr(from, end - from));
    const char* read = line.empty() ? nullptr : parse_(tagger_, line.data(), line.size());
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
