#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "formats/archive.h"
#include "formats/sequential_reader.h"
#include "platform/folder_walk.h"

namespace twd3 {

class DiscGame;
struct IsoEntry;

// The game's folder. Names come from scenarios and configuration files: they are looked up
// without regard to case, a backslash separates folders, and no name can leave the folder: a link
// is followed only while its target stays inside (platform/folder_walk).
//
// Or the game's folder on a disc image (platform/disc_game): read-only, looked up the same way,
// nothing extracted. Its Root() is then the image's path, and the paths Find gives lie below it
// as the disc spells them: they name files, they cannot be opened. Everything written goes to
// the write fallback, which is always on for a disc.
class GameFolder {
 public:
  explicit GameFolder(std::filesystem::path root);
  // `root` names the image (for messages and relative names).
  GameFolder(std::filesystem::path root, std::shared_ptr<const DiscGame> disc);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // The disc the game is on; null for a folder.
  const DiscGame* Disc() const { return disc_.get(); }
  std::shared_ptr<const DiscGame> SharedDisc() const { return disc_; }
  // Where files named in media command strings live: the game folder, or for a disc the private
  // temporary folder that takes copies of its movies.
  std::filesystem::path MediaRoot();

  // The existing file that `name` denotes, if any. The path leads there through the folders as
  // named, links included; every file is opened by the same walk again (see platform/folder_walk).
  std::optional<std::filesystem::path> Find(std::string_view name) const;
  // The same, with why there is none: ENOENT, EISDIR, or FolderError::kLeadsOutside when a link
  // on the way points out of the folder.
  std::optional<std::filesystem::path> Find(std::string_view name, std::error_code& error) const;
  bool Exists(std::string_view name) const { return Find(name).has_value(); }
  // Whether its names have a case of their own: not on a disc of plain ISO 9660 names.
  bool NamesHaveCase() const;
  // An existing file that this process may open for reading.
  bool Readable(std::string_view name) const;
  std::optional<uint64_t> Size(std::string_view name) const;
  // The size of the regular file `name`; otherwise nullopt and why (ENOENT when nothing has the
  // name, EISDIR for a folder).
  std::optional<uint64_t> Size(std::string_view name, std::error_code& error) const;
  // When the regular file `name` was last written, in nanoseconds since 1970; nothing for none
  // and for a file on a disc.
  std::optional<int64_t> ModifiedNs(std::string_view name) const;
  // The whole regular file `name` when it holds at most `maxBytes` bytes (the most its format can
  // need); otherwise nothing and why in `error`: ENOENT, EISDIR, FileError::kNotRegular (a FIFO or
  // a device, which is never opened), EFBIG over the cap, ENOMEM when memory ran out.
  std::optional<std::vector<uint8_t>> Read(std::string_view name, uint64_t maxBytes,
                                           std::error_code& error) const;
  std::optional<std::vector<uint8_t>> Read(std::string_view name, uint64_t maxBytes) const;
  // The same file to be read from its start as it is taken (a file on a disc is read whole
  // first); null, and why, as for Read.
  std::unique_ptr<SequentialReader> OpenReader(std::string_view name, uint64_t maxBytes,
                                               std::error_code& error) const;
  // Reads at most `into.size()` bytes of the regular file `name` into `into` and returns how many
  // arrived; `error` says why the file could not be opened or read to its end (the count then
  // stops there).
  size_t ReadInto(std::string_view name, std::span<uint8_t> into, std::error_code& error) const;
  // Creates or replaces the file (an existing file keeps the spelling it has; a link in its place
  // is replaced, never written through, and no folder on the way may be a link) so that a crash, a
  // kill or a full disk at any moment leaves either the old file or the new one whole: the bytes
  // go to a temporary file in the same folder, are flushed to the disk, and the temporary file is
  // renamed over the old one before the folder itself is flushed. False when the new file is not
  // in place; the old one is then untouched.
  bool Write(std::string_view name, std::span<const uint8_t> bytes) const;
  bool Remove(std::string_view name) const;
  // Removes the temporary files of writes that a killed run left in the folders Write uses (the
  // game folder, and the fallback when one is set), those of processes that are gone only.
  void RemoveStaleWriteTemporaries() const;

  // Where the game's own files go when its folder cannot be written (a CD, /usr/share/games):
  // `dir` then takes every file written, and every name is looked up there first, so saves made
  // in an earlier run come back. Whether the folder can be written is found out once, by trying.
  void SetWriteFallback(std::filesystem::path dir);
  // $XDG_DATA_HOME/twd3/<game> (or ~/.local/share/twd3/<game>), the game named by its folder and
  // its caption, both made safe as a file name; empty when no home is known.
  static std::filesystem::path DefaultWriteFallback(const std::filesystem::path& root,
                                                    std::string_view captionUtf8);
  // The same for this folder: for a disc, named by its volume label and a hash of its table of
  // tracks and volume descriptor (platform/disc_game), so two discs never share one.
  std::filesystem::path WriteFallbackFor(std::string_view captionUtf8) const;
  // For tests, which may run where permissions deny nothing: says whether a folder is writable.
  void SetWritableProbe(std::function<bool(const std::filesystem::path&)> probe);
  // The fallback folder, the first time a file went there (once per run); then nothing.
  std::optional<std::filesystem::path> TakeFallbackNotice();
  // The folder is read-only by nature, and the player knows where saves go (the files a page was
  // given): the fallback then takes them without a notice.
  void SetFallbackExpected() { fallbackExpected_ = true; }

  // A private folder for temporary files, made on first use and removed with this object. It is
  // locked while this object lives, so that a later run can tell it was left behind by a crash.
  const std::filesystem::path& TempDir();
  // Copies the regular file `name` denotes into the temporary folder as `tempName`, replacing it,
  // when it holds at most `maxBytes` bytes (a larger one is refused by its size, before anything
  // is written); otherwise no copy is left and `error` says why (as for Read).
  bool CopyToTemp(std::string_view name, std::string_view tempName, uint64_t maxBytes,
                  std::error_code& error);
  // Deletes a file of the temporary folder, if it is there.
  void RemoveTempFile(std::string_view name);
  // The game's name of a file, in UTF-8: for a copy in the temporary folder, the (Shift_JIS) name
  // it was copied from; for any other file, its own name.
  std::string NameOf(const std::filesystem::path& file) const;
  // The entry `name` of the archive file `archive` (on a disc the archive is read into memory
  // once and kept while the same archive is asked for).
  ArchiveEntry ExtractFromArchive(std::string_view archive, std::string_view name) const;
  // Removes the temporary folders that runs which ended without cleaning up left behind.
  static void RemoveStaleTempFolders();

 private:
  // Where `name` is or would be: in the fallback folder when the file is there, else in the game
  // folder; matched case-insensitively, links followed only as far as `links` allows.
  std::optional<FolderEntry> Locate(std::string_view name, LinkRule links,
                                    std::error_code& error) const;
  // The same for a regular file that is there; its size in `size` when asked.
  std::optional<FolderEntry> LocateFile(std::string_view name, std::error_code& error,
                                        uint64_t* size) const;
  // That file opened for reading.
  FileDescriptor OpenToRead(std::string_view name, std::error_code& error) const;
  bool FallbackActive() const;
  // The disc's entry for `name` when no file of the fallback has it: a file, else
  // nothing and why (ENOENT, EISDIR, EIO for a damaged directory). An interleaved file is
  // there, but reading it fails.
  std::optional<IsoEntry> DiscFile(std::string_view name, std::error_code& error,
                                   std::string* spelled = nullptr) const;
  std::optional<std::vector<uint8_t>> ReadDisc(std::string_view name, uint64_t maxBytes,
                                               std::error_code& error) const;

  std::shared_ptr<const DiscGame> disc_;
  mutable std::string cachedArchiveName_;
  mutable std::shared_ptr<const std::vector<uint8_t>> cachedArchive_;

  std::filesystem::path fallback_;
  std::function<bool(const std::filesystem::path&)> writableProbe_;
  mutable std::optional<bool> rootWritable_;
  mutable bool noticePending_ = false;
  bool noticeGiven_ = false;
  bool fallbackExpected_ = false;

  // The folders' names, for the names spelt in another case than their files'.
  mutable FolderNameIndex names_;

  std::filesystem::path root_;
  std::filesystem::path temp_;
  std::map<std::string, std::string, std::less<>> copies_;  // temporary name -> game's name
  int tempLock_ = -1;
};

}  // namespace twd3
