#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "formats/file_reading.h"
#include "platform/folder_name_index.h"

namespace twd3 {

// An open file descriptor, closed with its owner.
using FileDescriptor = FileHandle;

// Why a walk below a folder stopped short of a file, beside the system's own errors.
enum class FolderError {
  kLeadsOutside = 1,  // a link whose target lies outside the folder
  kThroughLink,       // a link where none may be (a file written, or a folder on the way to it)
};
const std::error_category& FolderErrorCategory();
inline std::error_code make_error_code(FolderError e) {
  return {static_cast<int>(e), FolderErrorCategory()};
}

// Links met on the way: followed while their target stays inside the folder (reading), or never
// followed at all (writing: a folder on the way may not be a link; a link in the last place is
// returned as it is, so that a rename replaces the link itself).
enum class LinkRule { kStayInside, kNone };

// A name below a folder, reached: the folder that holds it, open, and its name there.
struct FolderEntry {
  FileDescriptor dir;  // O_PATH; good for the *at calls
  std::string name;    // as spelled on the disk; the name asked for when nothing has it yet
  // The folder joined with the names as asked for (each spelled as on the disk): links stay in
  // it as links, so the path names the same file seen from the folder's side.
  std::filesystem::path path;
};

// Walks `name` (folders separated by '/' or '\') below `root` one name at a time. Every folder is
// opened relative to the one before it with O_NOFOLLOW and every link is read and followed here,
// never by the kernel, so nothing outside `root` is reached whatever the names or the links say,
// nor when a folder is swapped for a link during the walk. A link's target stays inside when it
// is relative and never climbs above `root`, or absolute and below `root`'s real path. `root`
// itself, as the user gave it, may be or lie under a link. `..` in `name` leaves nothing: the
// walk fails with ENOENT. With `ignoreCase` a name that is not there as spelled matches an entry
// that differs only in the case of ASCII letters. The last name need not exist (a file about to
// be made): then `error` is ENOENT but the entry is returned. `names`, when given, keeps the
// folders' names between walks for the matching without regard to case.
std::optional<FolderEntry> WalkFolder(const std::filesystem::path& root, std::string_view name,
                                      LinkRule links, bool ignoreCase, std::error_code& error,
                                      FolderNameIndex* names = nullptr);

// The same for a file named by a whole path (a media device's file name), which must lie below
// `root` as spelled, or once both are made absolute and free of links; otherwise
// FolderError::kLeadsOutside. Names are matched exactly.
std::optional<FolderEntry> WalkToPath(const std::filesystem::path& root,
                                      const std::filesystem::path& file, LinkRule links,
                                      std::error_code& error);

// Opens the entry with `flags` (O_NOFOLLOW and O_CLOEXEC are added), or says why not.
FileDescriptor OpenEntry(const FolderEntry& entry, int flags, std::error_code& error);

}  // namespace twd3

template <>
struct std::is_error_code_enum<twd3::FolderError> : std::true_type {};
