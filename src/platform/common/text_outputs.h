#pragma once

#include <functional>
#include <string>

#include "platform/common/text_fanout.h"
#include "platform/common/text_out_file.h"
#include "platform/player_settings.h"

namespace twd3 {

// Starts the text outputs both programs have (the JSON Lines file, the WebSocket server) as the
// settings ask, into `fanout`. A socket that cannot listen is one warning and the game goes on;
// a file that cannot be written is returned as the error (empty when all is well). `outMode`
// says whether settings.textOutPath is this run's file or the player's reading log.
std::string OpenTextOutputs(const PlayerSettings& settings, TextFanout& fanout,
                            const std::function<void(const std::string&)>& warn,
                            TextOutFile::Mode outMode = TextOutFile::Mode::kReplace);

}  // namespace twd3
