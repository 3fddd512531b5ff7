#pragma once

#include "formats/picture.h"
#include "platform/common/recent_games.h"
#include "platform/game_source.h"

namespace twd3 {

// The list's entry for a game just opened, played now: its caption is twd3.def's, or the disc's
// label.
RecentGame RecentEntryFor(const GameSource& source);

// The picture of the game's newest save point (its newest slot card, in the game's folder or in
// the folder its saves go to when that one is read-only); empty when its slots keep none.
Picture LastSavePicture(const RecentGame& game);

// An empty list offers the demo game installed with the program (PREFIX/share/twd3/games/demo
// beside PREFIX/bin/twd3), so that the desktop's menu entry has a game to play at once.
void OfferInstalledDemo(RecentGames& recent);

}  // namespace twd3
