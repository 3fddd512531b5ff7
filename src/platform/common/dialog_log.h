#pragma once

#include <string>
#include <string_view>

namespace twd3 {

// The lines that report every message box and question on standard error, in the same form as
// the headless runner prints them, so a real session can be compared with a headless one.
std::string EscapeDialogText(std::string_view utf8);
std::string BoxLogLine(std::string_view caption, std::string_view text);
std::string AskLogLine(std::string_view caption, std::string_view text, bool yes);

}  // namespace twd3
