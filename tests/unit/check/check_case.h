#pragma once

// What the checker's tables of small games share: a game made of a few files, and the exact
// lines the checker reports for it (the source and caret lines left out).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check/checker.h"
#include "formats/sjis.h"
#include "support/game_run.h"

namespace twd3::test {

// The error, warning and note lines of a check, in order.
inline std::vector<std::string> Headlines(const CheckResult& result) {
  std::vector<std::string> lines;
  for (const Diagnostic& d : result.diagnostics) {
    std::istringstream text(FormatDiagnostic(d));
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line[0] != ' ') lines.push_back(line);
    }
  }
  return lines;
}

struct CheckCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // UTF-8 texts, stored as Shift_JIS
  std::vector<std::string> expected;
  bool utf8 = false;  // the files stored as they are written, in UTF-8
};

// The lines the checker reports for a game of the case's files.
inline std::vector<std::string> CheckedHeadlines(const CheckCase& c) {
  GameRun game({}, false);
  for (const auto& [name, text] : c.files) game.WriteRaw(name, c.utf8 ? text : Utf8ToSjis(text));
  return Headlines(CheckGame(GameFolder(game.Dir())));
}

inline std::string CaseName(const ::testing::TestParamInfo<CheckCase>& info) {
  return info.param.name;
}

}  // namespace twd3::test
