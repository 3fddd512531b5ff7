#pragma once

#include <string>
#include <string_view>

namespace twd3 {

// Shift_JIS (code page 932, vendor rows included) to UTF-8. Bytes that do not convert become
// U+FFFD, so any input gives printable text.
std::string SjisToUtf8(std::string_view sjis);
// UTF-8 to code page 932; characters without a CP932 form become "?".
std::string Utf8ToSjis(std::string_view utf8);

}  // namespace twd3
