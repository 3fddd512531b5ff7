#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/text_socket_guard.h"
#include "platform/text_sink.h"

struct lws;
struct lws_context;

namespace twd3 {

// A WebSocket server on the loopback for the look-up pages of readers ("texthooker" pages): each
// text event goes to every client as one text frame holding only the text, choices as their
// options one a line. A client that connects is sent the frames after it came, none before (a
// page reloaded would show the last one twice). The library runs on a thread of its own, so a
// slow or stuck client never holds up the game; at most kMaxClients connections are held, so
// idle ones never take the descriptors the game opens its files with.
class TextSocket : public TextSink {
 public:
  static constexpr int kMaxClients = 8;

  // Nothing when the port cannot be listened on; `why` says what went wrong. `origins` are the
  // web pages let in besides the loopback's (text_socket_guard.h).
  static std::unique_ptr<TextSocket> Start(int port, const std::vector<std::string>& origins,
                                           std::string& why);
  ~TextSocket() override;
  TextSocket(const TextSocket&) = delete;
  TextSocket& operator=(const TextSocket&) = delete;

  void Text(const std::string& text, const std::string& file, int line) override;
  // Two frames: the translation shown, then the game's own words, for a look-up page to show
  // both.
  void TranslatedTextAt(const std::string& text, const std::string& original,
                        const std::string& file, int line, const std::string& at) override;
  void Choice(const std::vector<std::string>& options) override;
  void Chosen(int) override {}
  void Box(const std::string&) override {}
  void Caption(const std::string&) override {}

  // The connections held and the clients among them that took the handshake.
  int Connections() const { return connections_; }
  int Clients();

  // For the library's callback (on the server's thread).
  struct Session {
    uint64_t next = 0;  // serial of the next frame this client is sent
  };
  // Room for one more connection; one opened, one closed.
  bool Accepting() const { return connections_ < kMaxClients; }
  void Opened() { ++connections_; }
  void Closed() { --connections_; }
  // Whether the handshake's Host and Origin are let in.
  bool Admits(lws* wsi) const;
  void Joined(Session& s);
  void Left();
  // Sends this client's next frame; true when more wait.
  bool SendNext(lws* wsi, Session& s);

 private:
  TextSocket() = default;
  void Send(std::string frame);
  void Serve();

  // Frames kept for clients that have not taken them yet; a client further behind skips ahead.
  static constexpr size_t kKeptFrames = 64;
  std::mutex mutex_;
  std::deque<std::string> frames_;
  uint64_t firstSerial_ = 0;  // serial of frames_.front()
  int clients_ = 0;           // while none is connected, a frame wakes no one
  std::atomic<int> connections_{0};  // handshaken or not
  SocketGuard guard_;
  std::atomic<bool> stop_{false};
  lws_context* context_ = nullptr;
  std::thread thread_;
};

}  // namespace twd3
