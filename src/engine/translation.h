#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "formats/po_file.h"
#include "script/translation_plan.h"

namespace twd3 {

class Engine;

// The translation the player chose, matched to the loaded scenario. Nothing here is saved:
// a save made in one language loads in the other, the scenario's positions being the same.
struct TranslationState {
  std::shared_ptr<const PoCatalog> catalog;  // none: the original
  std::string name;                          // "en.po", for the menu and the notes
  bool latin = false;                        // drawn in the Latin text mode
  TranslationPlan plan;
  bool planned = false;
  // The switch key: the original shown for now, the translation kept.
  bool showOriginal = false;
  std::set<int32_t> told;  // units whose fallback to the original has been said
  // A Latin translation's words are being drawn: laid out as Latin text, whatever the game's mode.
  bool latinInk = false;
  uint32_t latinOptions =
      0;  // the options on the screen that are a Latin translation's, a bit each
  // The page drawn again in the other language skips on to the wait the player stood at.
  int64_t replayTo = -1;
};

// Draws what follows in the Latin text mode while it stands, when `on`.
class LatinInk {
 public:
  LatinInk(TranslationState& t, bool on) : t_(t), was_(t.latinInk) { t_.latinInk = was_ || on; }
  ~LatinInk() { t_.latinInk = was_; }
  LatinInk(const LatinInk&) = delete;
  LatinInk& operator=(const LatinInk&) = delete;

 private:
  TranslationState& t_;
  bool was_;
};

// A run of the translation to draw in place of the original's, at the interpreter's position.
struct TranslatedRun {
  const std::string* text = nullptr;  // UTF-8
  int32_t end = 0;                    // where the original goes on
  std::string original;               // the original's words it replaces (Shift_JIS)
};

// Chooses a translation (null for the original); it is matched to the scenario at once.
void SetTranslation(Engine& e, std::shared_ptr<const PoCatalog> catalog, std::string name);
// Matches the chosen translation to a freshly loaded scenario.
void PlanTranslationForScenario(Engine& e);
// Whether the translation is what the player sees now.
bool TranslationShown(const Engine& e);
// The run that begins at `pos`, if the translation has one there; says once why a unit that
// begins there stays in the original.
bool TranslatedRunAt(Engine& e, int32_t pos, TranslatedRun& run);
// A text wait was reached: the page drawn again in the other language stops skipping there, at
// the wait the player stood at or at the page's end.
void ReachedTextWait(Engine& e);

// Whether `pos` lies in a text the translation shows, in a language of Latin letters.
bool LatinTranslationAt(const Engine& e, int32_t pos);
// Whether the string whose opening quote is at `quotePos` is shown in a Latin translation.
bool LatinStringAt(const Engine& e, int32_t quotePos);
// An option, caption or WRITE string as shown: the translation's for the string whose opening
// quote is at `quotePos`, else the original. Shift_JIS in, the shown text out as Shift_JIS.
std::string ShownString(Engine& e, int32_t quotePos, const std::string& sjis);
// The same as UTF-8, for what keeps text in UTF-8 (the Latin mode, the caption).
std::string ShownStringUtf8(Engine& e, int32_t quotePos, const std::string& sjis);

}  // namespace twd3
