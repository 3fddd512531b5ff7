// speech-dispatcher's protocol as the client reads it: replies and notifications in any pieces.
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/ssip_client.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

// One client's server, played by the test: lines read, bytes written as the test says.
struct FakeServer {
  fs::path path = fs::path(testing::TempDir()) / ("ssip-fake-" + std::to_string(getpid()));
  int listener = -1;
  int conn = -1;
  std::string pending;
  FakeServer() {
    fs::remove(path);
    listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
  }
  ~FakeServer() {
    if (conn >= 0) close(conn);
    close(listener);
    fs::remove(path);
  }
  void Accept() { conn = accept(listener, nullptr, nullptr); }
  std::string Line() {
    for (;;) {
      if (size_t end = pending.find("\r\n"); end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        return line;
      }
      char buffer[256];
      const ssize_t n = read(conn, buffer, sizeof buffer);
      if (n <= 0) return "(gone)";
      pending.append(buffer, static_cast<size_t>(n));
    }
  }
  void Write(const std::string& bytes) { (void)!write(conn, bytes.data(), bytes.size()); }
};

TEST(SsipClientTest, RepliesAndNotificationsInPiecesDotsDoubledAndGarbageIsTheEnd) {
  FakeServer server;
  const int stop = eventfd(0, EFD_CLOEXEC);
  std::string error;
  std::promise<void> partSent;
  std::promise<void> partPumped;
  std::vector<std::string> heard;
  std::thread play([&] {
    server.Accept();
    heard.push_back(server.Line());
    server.Write("20");
    server.Write("8 OK CLIENT NAME SET\r\n");
    heard.push_back(server.Line());
    server.Write("230 OK RECEIVING DATA\r\n");
    for (std::string line; (line = server.Line()) != "." && line != "(gone)";) {
      heard.push_back(line);
    }
    // The message begins before its own reply is out, and the lines come broken.
    server.Write("701-7\r\n701-1\r\n70");
    server.Write("1 BEGIN\r\n225-7\r\n225 OK MESSAGE QUEUED\r\n");
    server.Write("702-7\r\n");
    partSent.set_value();
    partPumped.get_future().wait();
    server.Write("702-1\r\n702 END\r\n");
    server.Write("hello\r\n");
  });
  std::unique_ptr<SsipClient> client =
      SsipClient::ConnectTo("unix_socket:" + server.path.string(), stop, error);
  ASSERT_TRUE(client) << error;
  EXPECT_TRUE(client->Command("SET self CLIENT_NAME user:twd3:text"));
  EXPECT_EQ(client->Speak("一\n.二\r\n."), 7);
  partSent.get_future().wait();
  std::vector<SsipClient::Event> events;
  EXPECT_TRUE(client->Pump(1000, events));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, SsipClient::Event::kBegin);
  EXPECT_EQ(events[0].message, 7);
  partPumped.set_value();
  events.clear();
  // The rest of the end, then a line that is no answer of speech-dispatcher's.
  while (!client->Lost() && events.empty()) client->Pump(1000, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, SsipClient::Event::kEnd);
  while (client->Pump(1000, events)) {
  }
  EXPECT_TRUE(client->Lost());
  play.join();
  EXPECT_EQ(heard, (std::vector<std::string>{"SET self CLIENT_NAME user:twd3:text", "SPEAK", "一",
                                             "..二", ".."}));
  close(stop);
}

TEST(SsipClientTest, AnAddressOfAnotherFormOrAHostByNameIsRefused) {
  const int stop = eventfd(0, EFD_CLOEXEC);
  for (const char* address :
       {"tcp:localhost", "inet_socket:speech.example.org:6560", "inet_socket:127.0.0.1:0"}) {
    std::string error;
    EXPECT_FALSE(SsipClient::ConnectTo(address, stop, error)) << address;
    EXPECT_FALSE(error.empty()) << address;
  }
  close(stop);
}

}  // namespace
}  // namespace twd3
