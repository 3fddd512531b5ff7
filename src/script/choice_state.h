#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace twd3 {

// The choices on screen (SELECT, TITLE) and the highlighted entry.
struct ChoiceState {
  int32_t choiceCount = 0;
  int32_t choiceCol = 0;
  int32_t choiceRow = 0;
  int32_t choiceCells = 0;
  std::array<std::string, 10> choiceText;
  std::array<std::string, 10> choiceLabel;
  // Where SELECT and each option's label were written (route coverage, errors); -1 for TITLE.
  int32_t selectPos = -1;
  std::array<int32_t, 10> choiceLabelPos{};
  int32_t hoverIndex = -1;
};

}  // namespace twd3
