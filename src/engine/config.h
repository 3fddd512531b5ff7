#pragma once

#include <memory>
#include <string>

#include <vector>

#include "formats/po_file.h"
#include "platform/translation_files.h"

#include "graphics/plugin_table.h"

namespace twd3 {

// What twd3.def sets. Texts are Shift_JIS bytes, at most 255 of them.
struct AppConfig {
  bool startFullScreen = false;
  bool autoSaveMode = false;
  std::string windowCaption;
  std::string saveSlotWord = "\x82\xb5\x82\xa8\x82\xe8";  // "しおり"
  std::string archiveDllName;
  PluginTable plugins = PluginTable::BuiltIn();
  // Where the first reset starts instead of *START ("*LABEL" or "FILE:LINE"), from the command
  // line; cleared once used.
  std::string warp;
  // --watch: the scenario is loaded again when its files change, and script errors wait for the
  // next change instead of closing the window.
  bool watch = false;
  // Latin text (the token latin-text, or a translation that brings its own): the scenario's
  // text keeps its letters' case and is laid out by the face's own widths, wrapped at spaces.
  // The player's latin_text setting turns it on as well (Engine::LatinText).
  bool latinText = false;
  // --translation: the text shown in place of the scenario's own, read by the program.
  std::shared_ptr<const PoCatalog> translation;
  std::string translationName;
  // The translations found for the game (and the one --translation named), for the menu's 言語.
  std::vector<FoundTranslation> translations;
};

}  // namespace twd3
