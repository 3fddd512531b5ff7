#pragma once

#include <string>
#include <string_view>

struct mecab_t;

namespace twd3 {

// Kanji (and the kana around them) turned into their pronunciation in katakana by MeCab (libmecab.so.2 with its IPA dictionary,
// Debian's mecab-ipadic-utf8), for voices that read every kanji as "Chinese letter" (espeak-ng's
// ja). The library is loaded the first time a text is converted, so a game that never speaks
// loads nothing. One thread at a time.
class KanaReadings {
 public:
  KanaReadings() = default;
  ~KanaReadings();
  KanaReadings(const KanaReadings&) = delete;
  KanaReadings& operator=(const KanaReadings&) = delete;

  // The text as it is pronounced, in katakana, line by line (particles as said, full-width
  // letters made plain); the text itself when MeCab is not there, and then `error` says why
  // (once: later calls leave it empty).
  std::string Convert(const std::string& utf8, std::string& error);

 private:
  bool Load(std::string& error);

  void* library_ = nullptr;
  mecab_t* tagger_ = nullptr;
  bool tried_ = false;
  const char* (*parse_)(mecab_t*, const char*, size_t) = nullptr;
  void (*destroy_)(mecab_t*) = nullptr;
};

}  // namespace twd3
