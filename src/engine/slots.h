#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace twd3 {

class Engine;

// After a save: the first time in a run that it went to the fallback folder of a game folder that
// cannot be written, the player is told where.
void TellWhereSavesGo(Engine& e);

// "%d.sav": the slot file of slot n.
std::string SlotFileName(int32_t n);

// Writes the last save point to slot n's file, replacing it whole. A write that fails tells the
// player in a box and leaves the old file as it was; false then.
bool WriteSlot(Engine& e, int32_t n);
// The same for a slot file of any name (the quick slot's).
bool WriteSlotFile(Engine& e, const std::string& name);

enum class LoadOutcome {
  kLoaded,
  kMissing,  // no slot file, or one that cannot be read
  kDamaged,  // not a record of this game: the player has been told
};

// Restores the game saved in slot n: the recorded fields, the picture, the music, the caption,
// and the interpreter Ready at the recorded position with an empty page. Unless the result is
// kLoaded, nothing of the game has changed.
LoadOutcome LoadSlot(Engine& e, int32_t n);
LoadOutcome LoadSlotFile(Engine& e, const std::string& name);

// With the player's rich slots: the screen now, small, as the last save point's picture.
void TakeSavePointPicture(Engine& e);
// The cards of slots 0 to 4 into the slot menu's state (an empty card for a slot without one).
void ReadSlotCards(Engine& e);

// Restores a record kept in memory (LF line ends) as loading a slot would; false, with nothing
// changed, when it does not read as a record of this game. With `keepSameMusic`, music that is
// already the recorded one plays on rather than starting again.
bool RestoreRecord(Engine& e, std::string_view record, bool keepSameMusic = false);

}  // namespace twd3
