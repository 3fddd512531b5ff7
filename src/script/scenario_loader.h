#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/game_folder.h"
#include "script/diagnostic.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// The byte every .scp file is XORed with; the same XOR undoes it.
inline constexpr uint8_t kScrambleKey = 0x5A;

// The most bytes the scenario files may hold together; the whole scenario stays in memory and
// is addressed by a 32-bit position, and real games are a few megabytes.
inline constexpr uint64_t kMaxScenarioBytes = uint64_t{256} << 20;

struct ScenarioLoad {
  enum class Status { kLoaded, kNoScenario, kTooLarge, kBadCharacter };
  struct Failure {
    std::string name;
    std::error_code error;
  };
  // A UTF-8 file with a character that Shift_JIS (CP932) cannot hold.
  struct BadCharacter {
    std::string file;
    int32_t line = 0;
    int32_t column = 0;  // 1-based, in characters
    std::string character;  // UTF-8
    std::string lineText;   // UTF-8
  };

  Status status = Status::kNoScenario;
  // The sizes of the files of the run, as found before reading.
  uint64_t totalBytes = 0;
  // Files that are there but could not be read: a file of the run (loaded as far as it was
  // read), or the name at which the run ended (a folder called 1.txt).
  std::vector<Failure> unreadable;
  BadCharacter badCharacter;

  bool Loaded() const { return status == Status::kLoaded; }
};

// The error line for a character Shift_JIS cannot hold, the same in the game and the checker.
Diagnostic BadCharacterDiagnostic(const ScenarioLoad::BadCharacter& bad);

// Whether the loader keeps, beside the folded text, the text with its letters' case as written
// (ScenarioBuffer::written), for Latin text.
enum class LetterCase { kFolded, kAlsoWritten };

// Reads 0.txt/0.scp, 1.txt/1.scp … into one case-folded buffer, each file read once, straight
// into its place. The buffer stays empty unless the status is kLoaded: without 0.txt and 0.scp,
// or when the files together hold more than `maxBytes`.
ScenarioLoad LoadScenario(const GameFolder& folder, ScenarioBuffer& out,
                          uint64_t maxBytes = kMaxScenarioBytes);
ScenarioLoad LoadScenario(const GameFolder& folder, ScenarioBuffer& out, LetterCase letterCase,
                          uint64_t maxBytes = kMaxScenarioBytes);

// Turns one file's bytes, as read, into what the loader stores, in place: text-mode translation
// for .txt, unscrambling for .scp, then upper-casing of single-byte letters outside two-byte
// characters. Returns the stored length, never more than the bytes given. `pendingTrail`
// carries a lead byte's protection over to the next byte (and the next file).
size_t FoldScenarioFile(std::span<uint8_t> bytes, bool scrambled, bool& pendingTrail);

// One file's bytes as read turned into its text as the loader sees it, but not case-folded:
// unscrambled (.scp), converted from UTF-8 when it is UTF-8, text-mode translated (.txt).
// False with `bad` filled (line and column not yet) when a UTF-8 character has no CP932 form.
bool DecodeScenarioFile(std::vector<uint8_t>& bytes, bool scrambled, bool& utf8,
                        ScenarioLoad::BadCharacter* bad = nullptr);

// The text of one loaded file as DecodeScenarioFile gives it (the author's spelling, with the
// same offsets as the buffer); nothing when it cannot be read any more.
std::optional<std::vector<uint8_t>> ReadSourceText(const GameFolder& folder,
                                                   const SourceFile& file);

// Appends one file's bytes to `out` as the loader stores them, folded and followed by LF.
void AppendScenarioFile(std::span<const uint8_t> file, bool scrambled, bool& pendingTrail,
                        std::vector<uint8_t>& out);

}  // namespace twd3
