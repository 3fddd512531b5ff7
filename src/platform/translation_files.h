#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/po_file.h"
#include "platform/game_folder.h"

namespace twd3 {

// A translation found for the game, read.
struct FoundTranslation {
  std::string code;   // the file's name without .po: "en", "pt_BR"
  std::string label;  // what the menu calls it: the header's Language-Team name, else its Language
  std::string fileName;  // "en.po", for the notes
  std::filesystem::path path;
  std::shared_ptr<const PoCatalog> catalog;
};

// The translations the player may choose for the game: translations/LANG.po in the game's folder
// (for a disc image, in the folder that holds the image) and in the player's data folder for the
// game, the folder its saves fall back to (named after `captionUtf8` as they are); the player's
// own copy of a language wins. A file that cannot be read is left out, and `warn` says where it
// is wrong. By code.
std::vector<FoundTranslation> FindTranslations(const GameFolder& folder,
                                               std::string_view captionUtf8,
                                               const std::function<void(const std::string&)>& warn);

// What the menu calls a translation: its header's Language-Team name, else its Language, else
// `code`.
std::string TranslationLabel(const PoCatalog& catalog, const std::string& code);

// The found translation the player's choice names: its code, any case ("en" also takes "en_US"
// when there is no "en" itself); null for "original", empty or none found.
const FoundTranslation* ChosenTranslation(const std::vector<FoundTranslation>& found,
                                          const std::string& choice);

}  // namespace twd3
