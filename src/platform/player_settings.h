#pragma once

#include <string>

namespace twd3 {

// What the player chooses for every game: kept in settings.ini between runs by the window, given
// on the command line to the headless runner. Each field is declared once more, as a row of
// platform/setting_table.cpp: its key, range, default, help, options and menu entry; the
// defaults are the rows' (every one plays the game as it always looked).
struct PlayerSettings {
  static constexpr int kMaxScale = 8;
  static constexpr int kMinAutoSpeed = 1;
  static constexpr int kMaxAutoSpeed = 9;
  static constexpr int kMinTextSpeed = 1;
  static constexpr int kMaxTextSpeed = 9;

  // Every setting as its row gives it.
  PlayerSettings();

  int scale{};  // window-mode zoom; 0 is the largest that fits the screen
  bool fullScreen{};
  bool smoothText{};  // anti-aliased glyphs blended over the scene
  bool autoMode{};    // click waits end by themselves (not kept between runs)
  int autoSpeed{};    // 1 slow … 9 fast
  int volume{};       // percent, over all the sound: music, MIDI, the CD, waves, movies

  // The text for readers, look-up pages and speech (docs/text-out.md); all off by default.
  std::string textOutPath;  // JSON Lines of the text events; empty: none
  int textSocketPort{};     // loopback WebSocket server; 0: none
  std::string textSocketOrigins;  // web pages the socket lets in besides the loopback's
  bool copyText{};          // each text onto the clipboard (the window only)
  bool speak{};             // read aloud through speech-dispatcher (the window only)
  std::string speechLanguage;
  std::string speechVoice;  // a speech-dispatcher synthesis voice; empty: the language's own
  int speechRate{};         // -100 slow … 100 fast
  // Kanji read as kana (MeCab) for voices that cannot read them: "auto" (for espeak-ng's),
  // "yes", "no".
  std::string speechKana;

  // Reading, saved games and the picture; each default keeps the game as it was.
  int textSpeed{};     // 1 slow … 5 as the scenario wrote it … 9 near instant
  bool skipReadOnly{};  // Ctrl and the skip mode stop at text not yet read
  bool wholeScale{};    // full screen enlarges by whole multiples only
  bool sharpPixels{};   // a picture enlarged by a fraction keeps sharp pixels, not smoothed
  bool richSlots{};     // slots keep their time and a small picture, and the menu shows them
  // The text keeps its letters' case and is laid out as Latin text: the face's own widths,
  // wrapped at spaces (twd3.def's latin-text does the same for a game).
  bool latinText{};
  // The translation read in place of the game's text: a language code naming translations/LANG.po
  // found for the game, or "original" (the game's own, also when it has no such translation).
  std::string translation;

  bool operator==(const PlayerSettings&) const = default;
};

}  // namespace twd3
