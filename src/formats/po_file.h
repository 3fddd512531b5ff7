#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace twd3 {

// One message of a gettext PO file; every text is UTF-8.
struct PoEntry {
  std::optional<std::string> context;  // msgctxt
  std::string id;                      // msgid
  std::string str;                     // msgstr; empty when not translated
  bool fuzzy = false;
  std::string extractedComment;                        // the "#." lines, each ended by "\n"
  std::vector<std::pair<std::string, size_t>> places;  // the "#:" references
};

// A PO or POT file: its header entry's text and its messages in file order (obsolete ones and
// plural forms left out: a game's text has neither).
struct PoCatalog {
  std::string header;
  std::vector<PoEntry> entries;
};

// Why a PO file could not be read: the file's name, the line (0 when none) and what is wrong.
struct PoError {
  std::string file;
  size_t line = 0;
  std::string message;
  // "FILE:LINE: MESSAGE", as compilers say it.
  std::string Text() const;
};

using PoResult = std::variant<PoCatalog, PoError>;

// Whether this build reads PO files at all (the browser's does not).
bool ReadsPoFiles();

// Reads a PO file through libgettextpo. A file with any syntax error, or written in a charset
// other than UTF-8, is refused with the first problem's line.
PoResult ReadPoFile(const std::string& path);
// The same for bytes in memory (a game folder's file, a fuzzer's input); `name` is what errors
// call the file.
PoResult ReadPoBytes(std::span<const uint8_t> bytes, const std::string& name);

// Writes the catalog as a PO file (a POT when no message is translated). The header is written
// as given. Empty when it was written, else what went wrong.
std::optional<std::string> WritePoFile(const PoCatalog& catalog, const std::string& path);

// One field of a header ("Language"), empty when it is not there.
std::string PoHeaderField(const std::string& header, const std::string& field);

}  // namespace twd3
