#pragma once

#include "platform/common/recent_games.h"
#include "platform/game_source.h"

namespace twd3 {

// The list's entry for a game just opened, played now: its caption is twd3.def's, or the disc's
// label.
RecentGame RecentEntryFor(const GameSource& source);

}  // namespace twd3
