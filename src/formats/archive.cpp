#include "formats/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "formats/file_reading.h"
#include "formats/sjis.h"

namespace twd3 {

namespace {

// Upper-case letters and "/" separators; the second byte of a two-byte character stays as it is
// ("\" and letters occur there).
std::string Canonical(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsSjisLead(c) && i + 1 < name.size()) {
      out += static_cast<char>(c);
      out += name[++i];
      continue;
    }
    if (c == '\\') c = '/';
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    out += static_cast<char>(c);
  }
  size_t start = 0;
  for (;;) {
    if (out.compare(start, 1, "/") == 0) {
      start += 1;
    } else if (out.compare(start, 2, "./") == 0) {
      start += 2;
    } else {
      break;
    }
  }
  return out.substr(start);
}

// Entry names reach us in the thread's character set: make it UTF-8 while an archive is read,
// so that names stored as UTF-16 (7z) or as code page 932 (zip, lha) all arrive as UTF-8.
class Utf8Names {
 public:
  Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    if (utf8_ != locale_t{}) previous_ = uselocale(utf8_);
  }
  ~Utf8Names() {
    if (utf8_ != locale_t{}) {
      uselocale(previous_);
      freelocale(utf8_);
    }
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = locale_t{};
};

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

ArchivePtr NewReader() {
  ArchivePtr reader(archive_read_new());
  if (!reader) return reader;
  archive* a = reader.get();
  archive_read_support_format_zip(a);
  archive_read_support_format_lha(a);
  archive_read_support_format_7zip(a);
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  archive_read_support_format_tar(a);
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a);
  archive_read_support_filter_lzma(a);
  archive_read_support_filter_compress(a);
  // Names without a UTF-8 mark in these formats were written on Japanese Windows.
  archive_read_set_format_option(a, "zip", "hdrcharset", "CP932");
  archive_read_set_format_option(a, "lha", "hdrcharset", "CP932");
  return reader;
}

bool EntryMatches(archive_entry* entry, std::string_view wanted) {
  const char* name = archive_entry_pathname(entry);
  if (name == nullptr) return false;
  // Tar keeps names as raw bytes, which may already be code page 932; other names are UTF-8
  // here and need converting unless they are plain ASCII.
  const std::string_view raw(name);
  if (ArchiveNameMatches(raw, wanted)) return true;
  if (std::all_of(raw.begin(), raw.end(), [](unsigned char c) { return c < 0x80; })) return false;
  return ArchiveNameMatches(Utf8ToSjis(raw), wanted);
}

ArchiveEntry Extract(const std::function<int(archive*)>& open, uint64_t archiveBytes,
                     std::string_view wanted, const ArchiveLimits& limits) {
  Utf8Names names;
  ArchiveEntry result;
  ArchivePtr reader = NewReader();
  if (!reader || open(reader.get()) != ARCHIVE_OK) return result;
  archive* a = reader.get();
  const uint64_t budget =
      std::max(limits.minBudgetBytes, archiveBytes * std::max<uint64_t>(limits.maxExpansion, 1));
  uint64_t passed = 0;  // bytes of entries skipped or read so far
  for (int count = 0;; ++count) {
    if (count >= limits.maxEntries) {
      result.status = ArchiveStatus::kTooLarge;
      return result;
    }
    archive_entry* entry = nullptr;
    int r = archive_read_next_header(a, &entry);
    if (r == ARCHIVE_EOF) {
      result.status = ArchiveStatus::kNoSuchEntry;
      return result;
    }
    if (r == ARCHIVE_FATAL || entry == nullptr) return result;
    // A stream filter decompresses everything it passes, even the entries we skip.
    if (static_cast<uint64_t>(std::max<la_int64_t>(archive_filter_bytes(a, 0), 0)) > budget) {
      result.status = ArchiveStatus::kTooLarge;
      return result;
    }
    const bool sized = archive_entry_size_is_set(entry);
    const uint64_t size =
        sized ? static_cast<uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)) : 0;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
      continue;  // this entry is unreadable, others may not be
    if (archive_entry_filetype(entry) != AE_IFREG || !EntryMatches(entry, wanted)) {
      // Skipping may mean decompressing (solid archives): count it against the budget.
      passed += size;
      if (passed > budget) {
        result.status = ArchiveStatus::kTooLarge;
        return result;
      }
      // libarchive before 3.7.5 loses its place in a 7z stream after skipping an entry whose
      // size is a multiple of 64 KiB (its pull request 2245); reading through the entry instead
      // costs the same, as skipping decompresses it anyway.
      if (archive_format(a) == ARCHIVE_FORMAT_7ZIP && size > 0) {
        uint8_t scratch[65536];
        while (archive_read_data(a, scratch, sizeof scratch) > 0) {
        }
      }
      continue;
    }
    if (size > limits.maxEntryBytes || passed + size > budget) {
      result.status = ArchiveStatus::kTooLarge;
      return result;
    }
    std::vector<uint8_t> bytes;
    if (sized) bytes.reserve(size);
    uint8_t buffer[65536];
    for (;;) {
      la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) return result;
      if (bytes.size() + static_cast<size_t>(n) > limits.maxEntryBytes ||
          passed + bytes.size() + static_cast<size_t>(n) > budget) {
        result.status = ArchiveStatus::kTooLarge;
        return result;
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    result.status = ArchiveStatus::kExtracted;
    result.bytes = std::move(bytes);
    return result;
  }
}

}  // namespace

ArchiveHandler FindArchiveHandler(std::string_view archiveDllName) {
  if (archiveDllName.empty() || archiveDllName == "none") return ArchiveHandler::kUnavailable;
  return ArchiveHandler::kBuiltIn;
}

bool ArchiveNameMatches(std::string_view entryName, std::string_view wanted) {
  std::string entry = Canonical(entryName);
  std::string want = Canonical(wanted);
  if (want.empty() || entry.empty()) return false;
  if (entry == want) return true;
  if (want.find('/') != std::string::npos) return false;
  size_t slash = entry.rfind('/');
  return slash != std::string::npos && entry.compare(slash + 1, std::string::npos, want) == 0;
}

ArchiveEntry ExtractArchiveEntry(const std::filesystem::path& archiveFile, std::string_view name,
                                 const ArchiveLimits& limits) {
  std::error_code error;
  const FileHandle file = OpenRegularFile(archiveFile, error);
  struct stat info {};
  if (!file || ::fstat(file.Get(), &info) != 0) return {};
  return Extract([&](struct archive* a) { return archive_read_open_fd(a, file.Get(), 65536); },
                 static_cast<uint64_t>(info.st_size), name, limits);
}

ArchiveEntry ExtractArchiveEntry(std::span<const uint8_t> archiveBytes, std::string_view name,
                                 const ArchiveLimits& limits) {
  return Extract(
      [&](struct archive* a) {
        return archive_read_open_memory(a, archiveBytes.data(), archiveBytes.size());
      },
      archiveBytes.size(), name, limits);
}

}  // namespace twd3
