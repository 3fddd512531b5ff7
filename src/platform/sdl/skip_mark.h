#pragma once

#include <string>

namespace twd3 {

// The mark that says the game skips to the next choice: a short line at the top right of the
// window, below the menu bar when it shows. Drawn in the frame that Ui::BeginFrame opened.
inline constexpr const char* kSkipMarkText =
    "▶▶ 次の選択肢までスキップ中（右クリックで止まります）";
void DrawSkipMark(float windowW, float top);

}  // namespace twd3
