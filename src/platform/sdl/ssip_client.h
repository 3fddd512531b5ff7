#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace twd3 {

// One connection to speech-dispatcher in its own line protocol (SSIP). Every wait is bounded and
// is broken off at once when `stopFd` becomes readable, so a server that accepts the connection
// and never answers holds up nobody: not the game, not the exit.
class SsipClient {
 public:
  // What the server tells of a message (its notifications).
  struct Event {
    enum Kind { kBegin, kEnd, kCanceled } kind;
    int message;
  };

  // The server of SPEECHD_ADDRESS ("unix_socket:/path", "inet_socket:host:port"), else the
  // user's own socket, started with `speech-dispatcher --spawn` when nothing listens there.
  // Null with `error` set when none answers in time.
  static std::unique_ptr<SsipClient> Connect(int stopFd, std::string& error);
  // `address` in SPEECHD_ADDRESS's form; no server is started.
  static std::unique_ptr<SsipClient> ConnectTo(const std::string& address, int stopFd,
                                               std::string& error);
  ~SsipClient();
  SsipClient(const SsipClient&) = delete;
  SsipClient& operator=(const SsipClient&) = delete;

  // Sends one command line and waits for its reply; false when none came in time or it was an
  // error. `lines` gets the reply's data lines ("251-espeak-ng" gives "espeak-ng").
  bool Command(const std::string& line, std::vector<std::string>* lines = nullptr);
  // Queues a message; its id, or -1.
  int Speak(const std::string& text);
  // Reads the notifications that arrived, waiting at most `ms` for the first; false once the
  // connection is lost.
  bool Pump(int ms, std::vector<Event>& events);
  // Says goodbye without waiting for the answer.
  void Quit();
  int Fd() const { return fd_; }
  // No answer came in time, or the server went.
  bool Lost() const { return lost_; }

 private:
  SsipClient(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
  // The next whole reply (its code and data lines), events set aside; 0 when none came in time.
  int Reply(std::vector<std::string>& lines);
  // The next block of lines, a reply or a notification (taken into events_); 0 when none came
  // by the deadline.
  int ReadBlock(std::vector<std::string>& lines, std::chrono::steady_clock::time_point deadline);
  bool ReadSome(int ms);
  bool WholeReplyBuffered() const;
  bool Send(const std::string& bytes);
  void TakeEvent(int code, const std::vector<std::string>& lines);

  int fd_;
  int stopFd_;
  bool lost_ = false;
  std::string in_;  // bytes received, not yet a whole reply
  std::vector<Event> events_;
};

}  // namespace twd3
