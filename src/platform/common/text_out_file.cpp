#include "platform/common/text_out_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/common/text_json.h"

namespace twd3 {
namespace {

// How long a reader that stopped reading is waited for before the stream ends: a slow reader
// catches up, a stuck one holds the game no longer than this, once.
constexpr int kStuckReaderMs = 2000;

// write(2) with SIGPIPE held off for this thread: a reader gone is EPIPE, not the end of the
// program. A SIGPIPE of our own making is taken back; one already waiting is left as it was.
ssize_t WriteNoSignal(int fd, const char* data, size_t size) {
  sigset_t pipe, old, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  sigpending(&pending);
  const bool waiting = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t n = ::write(fd, data, size);
  const int error = errno;
  if (n < 0 && error == EPIPE && !waiting) {
    const timespec now{};
    while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return n;
}

std::string SessionLine() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char stamp[32] = "";
  if (gmtime_r(&now, &utc) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  }
  return SessionEventLine(stamp);
}

}  // namespace

std::unique_ptr<TextOutFile> TextOutFile::Open(const std::string& path, Mode mode, Warn warn,
                                               std::string& why) {
  if (path == "-") {
    why = "standard output holds the runner's own lines";
    return nullptr;
  }
  // Never blocking, so a FIFO with no reader fails now instead of holding the start.
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC;
  flags |= mode == Mode::kReplace ? O_TRUNC : O_APPEND | O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    why = errno == ENXIO   ? "it is a pipe nobody reads yet (start its reader first)"
          : errno == ELOOP ? "it is a link (name the file itself)"
                           : std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<TextOutFile> out(new TextOutFile(fd, path, std::move(warn)));
  struct stat st {};
  if (mode == Mode::kAppendSession) {
    if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && st.st_nlink > 1)) {
      why = "the file has another name too (a hard link)";
      return nullptr;
    }
    out->Write(SessionLine());
  }
  return out;
}

TextOutFile::~TextOutFile() {
  ::close(fd_);
}

void TextOutFile::Write(const std::string& line) {
  // A full disk or a reader gone stops the stream, never the game.
  if (failed_) return;
  const char* data = line.data();
  size_t left = line.size();
  std::string why;
  while (left > 0) {
    const ssize_t n = WriteNoSignal(fd_, data, left);
    if (n >= 0) {
      data += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd_, POLLOUT, 0};
      const int ready = ::poll(&p, 1, kStuckReaderMs);
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
      why = "its reader stopped reading";
    } else {
      why = errno == EPIPE ? "its reader went away" : std::strerror(errno);
    }
    failed_ = true;
    if (warn_) warn_("text out to " + path_ + " stopped: " + why);
    return;
  }
}

void TextOutFile::Text(const std::string& text, const std::string& file, int line) {
  Write(TextEventLine(text, file, line));
}
void TextOutFile::TextAt(const std::string& text, const std::string& file, int line,
                         const std::string& at, const std::string& drawn) {
  Write(TextEventLine(text, file, line, at, drawn));
}
void TextOutFile::TranslatedTextAt(const std::string& text, const std::string& original,
                                   const std::string& file, int line, const std::string& at) {
  Write(TranslatedTextEventLine(text, original, file, line, at));
}
void TextOutFile::Choice(const std::vector<std::string>& options) {
  Write(ChoiceEventLine(options));
}
void TextOutFile::Chosen(int index) {
  Write(ChosenEventLine(index));
}
void TextOutFile::Box(const std::string& text) {
  Write(BoxEventLine(text));
}
void TextOutFile::Answered(bool yes) {
  Write(AnswerEventLine(yes));
}
void TextOutFile::Caption(const std::string& text) {
  Write(CaptionEventLine(text));
}

}  // namespace twd3
