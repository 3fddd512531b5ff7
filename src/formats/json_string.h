#pragma once

#include <string>
#include <string_view>

namespace twd3 {

// `utf8` as a JSON string, quotes included: control characters escaped, and bytes that are not
// UTF-8 replaced by U+FFFD, so that a reader's parser never stops on a line we wrote.
std::string JsonString(std::string_view utf8);

}  // namespace twd3
