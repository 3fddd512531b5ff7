#include "formats/po_file.h"

#include <gettext-po.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "formats/bytes.h"

namespace twd3 {
namespace {

// libgettextpo's handlers take no context of their own; one read or write runs at a time.
struct Problems {
  bool any = false;
  size_t line = 0;
  std::string message;
};
thread_local Problems* current = nullptr;

void Note(int severity, const char* filename, size_t lineno, const char* text) {
  if (!current || severity == PO_SEVERITY_WARNING || current->any) return;
  current->any = true;
  current->line = filename && lineno != static_cast<size_t>(-1) ? lineno : 0;
  current->message = text ? text : "unreadable";
  while (!current->message.empty() && current->message.back() == '\n') current->message.pop_back();
}

// A fatal problem must not return, by the library's contract: every one of the library's
// callers on these paths ends its work right after it, which the fuzzer holds it to.
void OnError(int severity, po_message_t, const char* filename, size_t lineno, size_t, int,
             const char* text) {
  Note(severity, filename, lineno, text);
}

void OnError2(int severity, po_message_t, const char* filename1, size_t lineno1, size_t, int,
              const char* text1, po_message_t, const char*, size_t, size_t, int, const char*) {
  Note(severity, filename1, lineno1, text1);
}

const po_xerror_handler kHandler = {OnError, OnError2};

struct PoFileFree {
  void operator()(po_file_t f) const { po_file_free(f); }
};
using PoFilePtr = std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileFree>;

struct IteratorFree {
  void operator()(po_message_iterator_t it) const { po_message_iterator_free(it); }
};
using IteratorPtr = std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, IteratorFree>;

struct ScopedProblems {
  Problems problems;
  ScopedProblems() { current = &problems; }
  ~ScopedProblems() { current = nullptr; }
};

std::string Charset(const std::string& header) {
  const std::string type = PoHeaderField(header, "Content-Type");
  const size_t at = AsciiLower(type).find("charset=");
  if (at == std::string::npos) return {};
  std::string value = type.substr(at + 8);
  const size_t end = value.find_first_of("; \t");
  if (end != std::string::npos) value.resize(end);
  return value;
}

bool IsUtf8Charset(const std::string& charset) {
  const std::string c = AsciiLower(charset);
  // "CHARSET" is a template's placeholder; ASCII is a part of UTF-8.
  return c.empty() || c == "utf-8" || c == "utf8" || c == "charset" || c == "ascii" ||
         c == "us-ascii";
}

PoResult ReadPath(const std::string& path, const std::string& name) {
  ScopedProblems scope;
  PoFilePtr file(po_file_read(path.c_str(), &kHandler));
  const Problems& p = scope.problems;
  if (p.any) return PoError{name, p.line, p.message};
  if (!file) return PoError{name, 0, std::strerror(errno ? errno : ENOENT)};
  PoCatalog catalog;
  if (const char* header = po_file_domain_header(file.get(), nullptr)) catalog.header = header;
  if (const std::string charset = Charset(catalog.header); !IsUtf8Charset(charset)) {
    return PoError{name, 0,
                   "written in " + charset +
                       "; only UTF-8 is read (msgconv --to-code=UTF-8 "
                       "converts it)"};
  }
  for (const char* const* domain = po_file_domains(file.get()); *domain; ++domain) {
    IteratorPtr it(po_message_iterator(file.get(), *domain));
    while (po_message_t m = po_next_message(it.get())) {
      const char* id = po_message_msgid(m);
      if (po_message_is_obsolete(m) || po_message_msgid_plural(m) || !id || !*id) continue;
      PoEntry entry;
      if (const char* ctx = po_message_msgctxt(m)) entry.context = ctx;
      entry.id = id;
      if (const char* str = po_message_msgstr(m)) entry.str = str;
      entry.fuzzy = po_message_is_fuzzy(m) != 0;
      if (const char* c = po_message_extracted_comments(m)) entry.extractedComment = c;
      for (int i = 0; po_filepos_t pos = po_message_filepos(m, i); ++i) {
        entry.places.emplace_back(po_filepos_file(pos), po_filepos_start_line(pos));
      }
      catalog.entries.push_back(std::move(entry));
    }
  }
  return catalog;
}

}  // namespace

bool ReadsPoFiles() {
  return true;
}

PoResult ReadPoFile(const std::string& path) {
  return ReadPath(path, path);
}

PoResult ReadPoBytes(std::span<const uint8_t> bytes, const std::string& name) {
  // The library reads only named files: the bytes become one that has no name elsewhere.
  const int fd = memfd_create("po", MFD_CLOEXEC);
  if (fd < 0) return PoError{name, 0, std::strerror(errno)};
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return PoError{name, 0, std::strerror(err)};
    }
    done += static_cast<size_t>(n);
  }
  PoResult result = ReadPath("/proc/self/fd/" + std::to_string(fd), name);
  close(fd);
  return result;
}

std::optional<std::string> WritePoFile(const PoCatalog& catalog, const std::string& path) {
  ScopedProblems scope;
  PoFilePtr file(po_file_create());
  {
    IteratorPtr it(po_message_iterator(file.get(), nullptr));
    po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, catalog.header.c_str());
    po_message_insert(it.get(), header);
    for (const PoEntry& entry : catalog.entries) {
      po_message_t m = po_message_create();
      if (entry.context) po_message_set_msgctxt(m, entry.context->c_str());
      po_message_set_msgid(m, entry.id.c_str());
      po_message_set_msgstr(m, entry.str.c_str());
      if (!entry.extractedComment.empty()) {
        po_message_set_extracted_comments(m, entry.extractedComment.c_str());
      }
      for (const auto& [name, line] : entry.places) po_message_add_filepos(m, name.c_str(), line);
      po_message_set_fuzzy(m, entry.fuzzy);
      po_message_insert(it.get(), m);
    }
  }
  po_file_t written = po_file_write(file.get(), path.c_str(), &kHandler);
  const Problems& p = scope.problems;
  if (p.any) return p.message;
  if (!written) return std::string("cannot write ") + path;
  return std::nullopt;
}

}  // namespace twd3
