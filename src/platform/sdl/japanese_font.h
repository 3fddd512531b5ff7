#pragma once

#include <string>

namespace twd3 {

// The file of the menu's and the boxes' Japanese face (IPAGothic, or the first of Debian's
// Japanese fonts that is there); empty when there is none.
std::string FindJapaneseFont();

}  // namespace twd3
