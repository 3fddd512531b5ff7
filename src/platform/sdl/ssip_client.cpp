#include "platform/sdl/ssip_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "formats/decimal.h"

extern char** environ;

namespace twd3 {
namespace {

using Clock = std::chrono::steady_clock;

// A server that says nothing for this long is taken for gone.
constexpr int kReplyMs = 3000;
constexpr int kConnectMs = 2000;
// `speech-dispatcher --spawn` returns once its server listens.
constexpr int kSpawnMs = 5000;
// More than this of one reply is no server of ours.
constexpr size_t kMaxReply = 1 << 16;

int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

bool StopAsked(int stopFd) {
  pollfd p{stopFd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// Waits until `fd` is ready for `events`; false at the deadline or when stop was asked.
bool WaitFor(int fd, short events, int stopFd, Clock::time_point deadline) {
  for (;;) {
    pollfd p[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    const int n = poll(p, 2, MsLeft(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (p[1].revents & POLLIN)) return false;
    return true;
  }
}

// A non-blocking connection to `address`, or -1 with `error` set.
int Open(const sockaddr* address, socklen_t size, int family, int stopFd, std::string& error) {
  const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (connect(fd, address, size) == 0) return fd;
  if (errno == EINPROGRESS || errno == EAGAIN) {
    if (WaitFor(fd, POLLOUT, stopFd, Clock::now() + std::chrono::milliseconds(kConnectMs))) {
      int why = 0;
      socklen_t length = sizeof why;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &why, &length) == 0 && why == 0) return fd;
      errno = why;
    } else {
      errno = ETIMEDOUT;
    }
  }
  error = std::strerror(errno);
  close(fd);
  return -1;
}

int OpenUnix(const std::string& path, int stopFd, std::string& error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    error = "no usable socket path";
    return -1;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  return Open(reinterpret_cast<const sockaddr*>(&address), sizeof address, AF_UNIX, stopFd, error);
}

// Numbers only: a name to look up could keep the thread waiting on the resolver for good.
int OpenInet(std::string_view where, int stopFd, std::string& error) {
  std::string host(where.substr(0, where.find(':')));
  int port = 6560;
  if (where.find(':') != std::string_view::npos) {
    const std::optional<int> p = ParseDecimal<int>(where.substr(where.find(':') + 1));
    if (!p || *p < 1 || *p > 65535) {
      error = "bad port in SPEECHD_ADDRESS";
      return -1;
    }
    port = *p;
  }
  if (host.empty() || host == "localhost") host = "127.0.0.1";
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
    return Open(reinterpret_cast<const sockaddr*>(&v4), sizeof v4, AF_INET, stopFd, error);
  }
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
    return Open(reinterpret_cast<const sockaddr*>(&v6), sizeof v6, AF_INET6, stopFd, error);
  }
  error = "SPEECHD_ADDRESS names a host by name; give its address in numbers";
  return -1;
}

std::string OwnSocketPath() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    return std::string(runtime) + "/speech-dispatcher/speechd.sock";
  }
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.cache/speech-dispatcher/speechd.sock";
}

// `speech-dispatcher --spawn`, waited for no longer than its bound.
void SpawnServer(int stopFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  char name[] = "speech-dispatcher";
  char spawn[] = "--spawn";
  char* argv[] = {name, spawn, nullptr};
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, name, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kSpawnMs);
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    pollfd p{stopFd, POLLIN, 0};
    if (MsLeft(deadline) == 0 || poll(&p, 1, 50) > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
  }
}

bool Success(int code) {
  return code >= 200 && code < 300;
}

}  // namespace

std::unique_ptr<SsipClient> SsipClient::Connect(int stopFd, std::string& error) {
  if (const char* address = std::getenv("SPEECHD_ADDRESS"); address && *address) {
    return ConnectTo(address, stopFd, error);
  }
  const std::string path = OwnSocketPath();
  std::unique_ptr<SsipClient> client = ConnectTo("unix_socket:" + path, stopFd, error);
  if (client || StopAsked(stopFd)) return client;
  SpawnServer(stopFd);
  return ConnectTo("unix_socket:" + path, stopFd, error);
}

std::unique_ptr<SsipClient> SsipClient::ConnectTo(const std::string& address, int stopFd,
                                                  std::string& error) {
  const std::string_view a = address;
  int fd = -1;
  if (a == "unix_socket") {
    fd = OpenUnix(OwnSocketPath(), stopFd, error);
  } else if (a.starts_with("unix_socket:")) {
    fd = OpenUnix(std::string(a.substr(12)), stopFd, error);
  } else if (a == "inet_socket" || a.starts_with("inet_socket:")) {
    fd = OpenInet(a.size() > 12 ? a.substr(12) : std::string_view(), stopFd, error);
  } else {
    error = "SPEECHD_ADDRESS is neither unix_socket:PATH nor inet_socket:HOST:PORT";
  }
  if (fd < 0) return nullptr;
  return std::unique_ptr<SsipClient>(new SsipClient(fd, stopFd));
}

SsipClient::~SsipClient() {
  close(fd_);
}

bool SsipClient::Send(const std::string& bytes) {
  if (lost_) return false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReplyMs);
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
               WaitFor(fd_, POLLOUT, stopFd_, deadline)) {
      continue;
    } else {
      lost_ = true;
      return false;
    }
  }
  return true;
}

bool SsipClient::ReadSome(int ms) {
  if (lost_) return false;
  pollfd p[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  const int n = poll(p, 2, ms);
  if (n < 0) return errno == EINTR;
  if (n == 0 || (p[1].revents & POLLIN)) return false;
  char buffer[4096];
  const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (got <= 0 || in_.size() + static_cast<size_t>(got) > kMaxReply) {
    lost_ = true;
    return false;
  }
  in_.append(buffer, static_cast<size_t>(got));
  return true;
}

void SsipClient::TakeEvent(int code, const std::vector<std::string>& lines) {
  const std::optional<int> message =
      lines.empty() ? std::nullopt : ParseDecimal<int>(lines.front());
  if (!message) return;
  if (code == 701) events_.push_back({Event::kBegin, *message});
  if (code == 702) events_.push_back({Event::kEnd, *message});
  if (code == 703) events_.push_back({Event::kCanceled, *message});
}

int SsipClient::ReadBlock(std::vector<std::string>& lines, Clock::time_point deadline) {
  lines.clear();
  size_t at = 0;  // the next line of the block; it starts at 0
  for (;;) {
    const size_t end = in_.find("\r\n", at);
    if (end == std::string::npos) {
      if (!ReadSome(MsLeft(deadline))) return 0;
      continue;
    }
    const std::string_view line(in_.data() + at, end - at);
    at = end + 2;
    const std::optional<int> code =
        line.size() >= 3 ? ParseDecimal<int>(line.substr(0, 3)) : std::nullopt;
    if (!code) {
      lost_ = true;
      return 0;
    }
    if (line.size() > 3 && line[3] == '-') {
      lines.emplace_back(line.substr(4));
      continue;
    }
    in_.erase(0, at);
    if (*code >= 700 && *code < 800) TakeEvent(*code, lines);
    return *code;
  }
}

int SsipClient::Reply(std::vector<std::string>& lines) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReplyMs);
  for (;;) {
    const int code = ReadBlock(lines, deadline);
    if (code < 700 || code >= 800) return code;
    // A server that only ever notifies has not answered either.
    if (Clock::now() >= deadline) return 0;
  }
}

bool SsipClient::Command(const std::string& line, std::vector<std::string>* lines) {
  std::vector<std::string> got;
  if (!Send(line + "\r\n")) return false;
  const int code = Reply(got);
  if (code == 0) lost_ = true;
  if (lines) *lines = std::move(got);
  return Success(code);
}

int SsipClient::Speak(const std::string& text) {
  if (!Command("SPEAK")) return -1;
  // Lines end in CR LF, and a line that starts with a dot starts with two.
  std::string data;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '.') data += '.';
    data.append(line);
    data += "\r\n";
    from = end + 1;
  }
  data += ".\r\n";
  std::vector<std::string> lines;
  if (!Send(data)) return -1;
  const int code = Reply(lines);
  if (code == 0) lost_ = true;
  if (!Success(code) || lines.empty()) return -1;
  return ParseDecimal<int>(lines.front()).value_or(-1);
}

bool SsipClient::WholeReplyBuffered() const {
  size_t at = 0;
  for (size_t end; (end = in_.find("\r\n", at)) != std::string::npos; at = end + 2) {
    if (end - at < 4 || in_[at + 3] != '-') return true;
  }
  return false;
}

bool SsipClient::Pump(int ms, std::vector<Event>& events) {
  if (!WholeReplyBuffered()) ReadSome(ms);
  std::vector<std::string> lines;
  // No reply is awaited here: a stray one is dropped; part of a notification waits for the rest.
  while (!lost_ && WholeReplyBuffered()) ReadBlock(lines, Clock::now());
  events.insert(events.end(), events_.begin(), events_.end());
  events_.clear();
  return !lost_;
}

void SsipClient::Quit() {
  // Also after an answer cut short by the stop: the socket may well be sound.
  const std::string bye = "QUIT\r\n";
  (void)send(fd_, bye.data(), bye.size(), MSG_NOSIGNAL);
}

}  // namespace twd3
