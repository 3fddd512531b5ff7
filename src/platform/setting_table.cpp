#include "platform/setting_table.h"

#include <algorithm>
#include <array>

#include "formats/decimal.h"
#include "platform/window.h"

namespace twd3 {
namespace {

using S = PlayerSettings;
using enum SettingKind;
using enum MenuGroup;

// One row a setting. The order is settings.ini's, --help's, the docs' and, within each group,
// the menu's.
constexpr std::array kRows = {
    SettingRow{
        .key = "scale",
        .kind = kNumber,
        .number = &S::scale,
        .low = 0,
        .high = S::kMaxScale,
        .initial = 1,
        .help = "the window-mode picture enlarged N times (1 to 8), or as large as the screen "
                "allows (0, on the command line fit; a fraction unless whole_scale); never larger "
                "than the screen",
        .windowOption = "--scale",
        .valueName = "N|fit",
        .zeroIsSpecial = true,
        .zeroWord = "fit",
    },
    SettingRow{
        .key = "full_screen",
        .flag = &S::fullScreen,
        .help = "start in full screen (the menu's サイズ変更, Alt+Enter or F11 switch it)",
    },
    SettingRow{
        .key = "smooth_text",
        .flag = &S::smoothText,
        .help = "draw the text with smoothed (anti-aliased) edges",
        .windowOption = "--smooth-text",
        .runnerOption = "--smooth-text",
        .menuLabel = "文字をなめらかに",
        .menuGroup = kPicture,
        .command = kCmdSmoothText,
    },
    SettingRow{
        .key = "auto_mode",
        .flag = &S::autoMode,
        .help = "auto mode: click waits end by themselves, until the next click (never kept)",
        .runnerOption = "--auto",
        .menuLabel = "オートモード",
        .menuGroup = kReading,
        .command = kCmdAutoMode,
        .kept = false,
    },
    SettingRow{
        .key = "auto_speed",
        .kind = kNumber,
        .number = &S::autoSpeed,
        .low = S::kMinAutoSpeed,
        .high = S::kMaxAutoSpeed,
        .initial = 5,
        .help = "auto mode's reading speed, 1 slow to 9 fast",
        .runnerOption = "--auto-speed",
        .valueName = "N",
        .menuLabel = "オートモードの速さ",
        .menuGroup = kReading,
        .command = kCmdAutoSpeed1,
        .lowWord = "遅い",
        .highWord = "速い",
    },
    SettingRow{
        .key = "text_speed",
        .kind = kNumber,
        .number = &S::textSpeed,
        .low = S::kMinTextSpeed,
        .high = S::kMaxTextSpeed,
        .initial = 5,
        .help = "the text's speed, 1 slow (a dozen glyphs a second) to 9 near instant; 5 draws it "
                "as the game was written",
        .runnerOption = "--text-speed",
        .valueName = "N",
        .menuLabel = "文字の速さ",
        .menuGroup = kReading,
        .command = kCmdTextSpeed1,
        .lowWord = "遅い",
        .highWord = "瞬時",
    },
    SettingRow{
        .key = "skip_read_only",
        .flag = &S::skipReadOnly,
        .help = "Ctrl and skipping stop at text not read before (kept per game in read.twd3)",
        .runnerOption = "--skip-read-only",
        .menuLabel = "既読の文だけスキップ",
        .menuGroup = kReading,
        .command = kCmdSkipReadOnly,
    },
    SettingRow{
        .key = "volume",
        .kind = kNumber,
        .number = &S::volume,
        .low = 0,
        .high = 100,
        .initial = 100,
        .help = "the loudness of all the sound, in percent: music, MIDI, the CD, waves, movies",
        .menuLabel = "音量",
        .menuGroup = kSound,
        .command = kCmdVolume0,
        .menuStep = 10,
        .lowWord = "無音",
    },
    SettingRow{
        .key = "whole_scale",
        .flag = &S::wholeScale,
        .help = "full screen enlarges by whole multiples only (a black border around)",
        .menuLabel = "全画面を整数倍で",
        .menuGroup = kPicture,
        .command = kCmdWholeScale,
        .repaints = true,
    },
    SettingRow{
        .key = "sharp_pixels",
        .flag = &S::sharpPixels,
        .help = "a picture enlarged by a fraction keeps sharp pixels rather than smoothed ones",
        .menuLabel = "拡大をくっきりと",
        .menuGroup = kPicture,
        .command = kCmdSharpPixels,
        .repaints = true,
    },
    SettingRow{
        .key = "rich_slots",
        .flag = &S::richSlots,
        .help = "slots keep the time they were saved and a small picture (N.sav.card), shown in "
                "the slot menu",
        .runnerOption = "--rich-slots",
        .runnerHelp = "slots keep the time they were saved (the virtual clock's) and a small "
                      "picture (N.sav.card), shown in the slot menu",
        .menuLabel = "セーブに日時と画面を",
        .menuGroup = kSaving,
        .command = kCmdRichSlots,
    },
    SettingRow{
        .key = "latin_text",
        .flag = &S::latinText,
        .help = "Latin text, for games written or translated in English and the like: the text "
                "keeps the case it was written in, is drawn with the face's own widths and wraps "
                "at spaces",
        .windowOption = "--latin-text",
        .runnerOption = "--latin-text",
    },
    SettingRow{
        .key = "translation",
        .kind = kText,
        .text = &S::translation,
        .initialText = "original",
        .help = "the translation to read: LANG names translations/LANG.po beside the game or "
                "in its data folder (docs/translating.md); original: the game's own text",
        .windowOption = "--language",
        .runnerOption = "--language",
        .valueName = "LANG",
    },
    SettingRow{
        .key = "out",
        .section = SettingSection::kText,
        .kind = kText,
        .text = &S::textOutPath,
        .help = "the text, choices, boxes and captions as JSON Lines into FILE, the route's "
                "transcript (docs/text-out.md); in settings.ini a reading log each run adds to, "
                "a relative one in $XDG_DATA_HOME/twd3; empty: none",
        .windowOption = "--text-out",
        .runnerOption = "--text-out",
        .valueName = "FILE",
    },
    SettingRow{
        .key = "socket",
        .section = SettingSection::kText,
        .kind = kNumber,
        .number = &S::textSocketPort,
        .low = 0,
        .high = 65535,
        .clamps = false,
        .help = "each text to WebSocket clients on 127.0.0.1:PORT, at most 8, web pages only "
                "from the loopback or socket_origins; 0: none",
        .windowOption = "--text-socket",
        .runnerOption = "--text-socket",
        .valueName = "PORT",
        .zeroIsSpecial = true,
    },
    SettingRow{
        .key = "socket_origins",
        .section = SettingSection::kText,
        .kind = kText,
        .text = &S::textSocketOrigins,
        .help = "the web pages the socket lets in besides the loopback's: origins such as "
                "https://example.org, by spaces or commas (docs/text-out.md)",
    },
    SettingRow{
        .key = "copy",
        .section = SettingSection::kText,
        .flag = &S::copyText,
        .help = "each text, and a choice's options, onto the clipboard and the primary selection",
        .windowOption = "--copy-text",
        .runnerOption = "--copy-text",
        .runnerHelp = "accepted for the window's sake; the runner has no clipboard",
    },
    SettingRow{
        .key = "speak",
        .section = SettingSection::kText,
        .flag = &S::speak,
        .help = "read the text aloud through speech-dispatcher (V switches it, Shift+V reads the "
                "page again)",
        .windowOption = "--speak",
        .runnerOption = "--speak",
        .runnerHelp = "print what the window would read aloud, as [speak] lines, each read until "
                      "the event spoken (docs/text-out.md)",
        .menuLabel = "読み上げ",
        .shortcut = "V",
        .menuGroup = kReading,
        .command = kCmdSpeak,
    },
    SettingRow{
        .key = "language",
        .section = SettingSection::kText,
        .kind = kText,
        .text = &S::speechLanguage,
        .initialText = "ja",
        .help = "the language speech reads in",
    },
    SettingRow{
        .key = "voice",
        .section = SettingSection::kText,
        .kind = kText,
        .text = &S::speechVoice,
        .help = "a speech-dispatcher synthesis voice; empty: the language's own",
    },
    SettingRow{
        .key = "rate",
        .section = SettingSection::kText,
        .kind = kNumber,
        .number = &S::speechRate,
        .low = -100,
        .high = 100,
        .help = "the speed of speech, -100 slow to 100 fast",
    },
    SettingRow{
        .key = "kana",
        .section = SettingSection::kText,
        .kind = kText,
        .text = &S::speechKana,
        .initialText = "auto",
        .help = "kanji read as kana (MeCab) for voices that cannot read them: auto (for "
                "espeak-ng), yes, no",
    },
};

// A line end would let a text write keys of its own.
bool OneLine(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

template <typename Field>
const SettingRow& RowOf(Field S::*field, Field S::*SettingRow::*column) {
  for (const SettingRow& row : kRows) {
    if (row.*column == field) return row;
  }
  // Every field has a row (the settings test walks them all).
  return kRows[0];
}

}  // namespace

PlayerSettings::PlayerSettings() {
  for (const SettingRow& row : kRows) {
    switch (row.kind) {
      case kFlag:
        this->*row.flag = row.initial != 0;
        break;
      case kNumber:
        this->*row.number = row.initial;
        break;
      case kText:
        this->*row.text = std::string(row.initialText);
        break;
    }
  }
}

std::optional<bool> ReadYesNo(std::string_view text) {
  for (const char* yes : {"1", "true", "yes", "on"}) {
    if (text == yes) return true;
  }
  for (const char* no : {"0", "false", "no", "off"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

std::string SettingRow::Format(const PlayerSettings& s) const {
  switch (kind) {
    case kFlag:
      return s.*flag ? "yes" : "no";
    case kNumber:
      return std::to_string(s.*number);
    case kText:
      return s.*text;
  }
  return {};
}

std::string SettingRow::FormatDefault() const {
  return Format(PlayerSettings());
}

bool SettingRow::Read(PlayerSettings& s, std::string_view value) const {
  switch (kind) {
    case kFlag: {
      const std::optional<bool> b = ReadYesNo(value);
      if (!b) return false;
      s.*flag = *b;
      return true;
    }
    case kNumber: {
      const std::optional<int> n = ParseDecimal<int>(value);
      if (!n || (!clamps && (*n < low || *n > high))) return false;
      s.*number = std::clamp(*n, low, high);
      return true;
    }
    case kText:
      if (!OneLine(value)) return false;
      s.*text = std::string(value);
      return true;
  }
  return false;
}

int SettingRow::Value(const PlayerSettings& s) const {
  switch (kind) {
    case kFlag:
      return s.*flag ? 1 : 0;
    case kNumber:
      return s.*number;
    case kText:
      return 0;
  }
  return 0;
}

void SettingRow::SetValue(PlayerSettings& s, int value) const {
  if (kind == kFlag) s.*flag = value != 0;
  if (kind == kNumber) s.*number = std::clamp(value, low, high);
}

bool SettingRow::Same(const PlayerSettings& a, const PlayerSettings& b) const {
  return kind == kText ? a.*text == b.*text : Value(a) == Value(b);
}

void SettingRow::Copy(const PlayerSettings& from, PlayerSettings& to) const {
  if (kind == kText) {
    to.*text = from.*text;
  } else {
    SetValue(to, Value(from));
  }
}

std::string_view SettingRow::SectionName() const {
  return section == SettingSection::kText ? "text" : "player";
}

std::span<const SettingRow> SettingRows() {
  return kRows;
}

const SettingRow* FindSetting(SettingSection section, std::string_view key) {
  for (const SettingRow& row : kRows) {
    if (row.section == section && row.key == key) return &row;
  }
  return nullptr;
}

const SettingRow& SettingOf(bool PlayerSettings::*flag) {
  return RowOf(flag, &SettingRow::flag);
}
const SettingRow& SettingOf(int PlayerSettings::*number) {
  return RowOf(number, &SettingRow::number);
}
const SettingRow& SettingOf(std::string PlayerSettings::*text) {
  return RowOf(text, &SettingRow::text);
}

}  // namespace twd3
