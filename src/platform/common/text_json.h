#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/json_string.h"

namespace twd3 {

// The lines of the text-out stream (JSON Lines, UTF-8): one object a line, each ended by LF.
// Schema: docs/text-out.md.
// `at` or `drawn` empty: no such field.
std::string TextEventLine(std::string_view text, std::string_view file, int line,
                          std::string_view at = {}, std::string_view drawn = {});
// A translation's text with the scenario's own words beside it, as "original".
std::string TranslatedTextEventLine(std::string_view text, std::string_view original,
                                    std::string_view file, int line, std::string_view at);
std::string ChoiceEventLine(const std::vector<std::string>& options);
std::string ChosenEventLine(int index);
std::string BoxEventLine(std::string_view text);
std::string CaptionEventLine(std::string_view text);
std::string AnswerEventLine(bool yes);
// Where a reading log kept in settings.ini begins a run; `time` as 2027-01-03T17:20:00Z.
std::string SessionEventLine(std::string_view time);

}  // namespace twd3
