#pragma once

namespace twd3 {

class Engine;

// The player's choice of language while reading: one of the translations found for the game
// (config.translations, by index) or the original (-1), kept in the translation setting; the
// page on the screen is drawn again in it.
void ChooseLanguage(Engine& e, int index);
// The switch key: the original and the translation by turns, on the page being read; nothing
// changes in the game, and the choice of translation stays.
void SwitchLanguage(Engine& e);
// Whether the language entry `index` (-1: the original) is what the player reads now.
bool LanguageShown(const Engine& e, int index);

}  // namespace twd3
