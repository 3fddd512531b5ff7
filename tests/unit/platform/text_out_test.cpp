#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/settings_file.h"
#include "platform/common/text_json.h"
#include "platform/common/text_out_file.h"
#include "platform/common/text_out_path.h"
#include "platform/common/text_socket.h"
#include "platform/common/text_socket_guard.h"
#include "support/scoped_env.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

// Valid UTF-8 passes through byte for byte, while each byte that belongs to no valid sequence
// becomes one U+FFFD: the two bytes of the overlong slash give two, the three of the surrogate
// give three. Strings with a zero byte are built with an explicit length, or they would end there.
TEST(TextJsonTest, EscapesWhatJsonMustAndKeepsUtf8AsItIs) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"雪の館", "\"雪の館\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"a\nb\tc\r", "\"a\\nb\\tc\\r\""},
      {std::string("\x1b\x01\x7f", 3), "\"\\u001b\\u0001\\u007f\""},
      {std::string("x\0y", 3), "\"x\\u0000y\""},
      // Not UTF-8: a lone lead byte, a stray continuation, an overlong slash, a surrogate.
      {"\x82", "\"\xEF\xBF\xBD\""},
      {"a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

TEST(TextJsonTest, WritesOneObjectALine) {
  EXPECT_EQ(TextEventLine("一\n二", "0.txt", 12),
            "{\"event\":\"text\",\"text\":\"一\\n二\",\"file\":\"0.txt\",\"line\":12}\n");
  EXPECT_EQ(ChoiceEventLine({"行く", "帰\"る"}),
            "{\"event\":\"choice\",\"options\":[\"行く\",\"帰\\\"る\"]}\n");
  EXPECT_EQ(ChoiceEventLine({}), "{\"event\":\"choice\",\"options\":[]}\n");
  EXPECT_EQ(ChosenEventLine(1), "{\"event\":\"chosen\",\"index\":1}\n");
  EXPECT_EQ(BoxEventLine("終了しますか"), "{\"event\":\"box\",\"text\":\"終了しますか\"}\n");
  EXPECT_EQ(CaptionEventLine(""), "{\"event\":\"caption\",\"text\":\"\"}\n");
  EXPECT_EQ(AnswerEventLine(false), "{\"event\":\"answer\",\"yes\":false}\n");
  EXPECT_EQ(SessionEventLine("2027-01-03T17:20:00Z"),
            "{\"event\":\"session\",\"time\":\"2027-01-03T17:20:00Z\"}\n");
}

// Opens the file anew on each call, so it sees only what has really been written out, not what a
// writer still holds in its buffer.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TextOutFileTest, EachEventIsOnDiskAsSoonAsItIsSent) {
  const fs::path path = fs::path(testing::TempDir()) / "text_out_test.jsonl";
  std::string why;
  auto out = TextOutFile::Open(path.string(), TextOutFile::Mode::kReplace, nullptr, why);
  ASSERT_TRUE(out) << why;
  out->Caption("館");
  EXPECT_EQ(ReadAll(path), "{\"event\":\"caption\",\"text\":\"館\"}\n");
  out->Text("あ", "1.txt", 3);
  out->Chosen(0);
  EXPECT_EQ(ReadAll(path),
            "{\"event\":\"caption\",\"text\":\"館\"}\n"
            "{\"event\":\"text\",\"text\":\"あ\",\"file\":\"1.txt\",\"line\":3}\n"
            "{\"event\":\"chosen\",\"index\":0}\n");
  out->Answered(true);
  out.reset();
  EXPECT_TRUE(ReadAll(path).ends_with("{\"event\":\"answer\",\"yes\":true}\n"));
  // Written anew by the next run.
  out = TextOutFile::Open(path.string(), TextOutFile::Mode::kReplace, nullptr, why);
  ASSERT_TRUE(out) << why;
  out->Chosen(1);
  EXPECT_EQ(ReadAll(path), "{\"event\":\"chosen\",\"index\":1}\n");
  out.reset();
  fs::remove(path);
}

TEST(TextOutFileTest, AReadingLogKeepsEverySessionAndIsNeverWrittenThroughALink) {
  const fs::path dir = fs::path(testing::TempDir()) / "text_out_sessions";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path log = dir / "log.jsonl";
  std::string why;
  for (const char* text : {"一", "二"}) {
    auto out = TextOutFile::Open(log.string(), TextOutFile::Mode::kAppendSession, nullptr, why);
    ASSERT_TRUE(out) << why;
    out->Text(text, "0.txt", 1);
  }
  std::istringstream lines(ReadAll(log));
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].rfind("{\"event\":\"session\",\"time\":\"20", 0), 0u) << got[0];
  EXPECT_EQ(got[1], "{\"event\":\"text\",\"text\":\"一\",\"file\":\"0.txt\",\"line\":1}");
  EXPECT_EQ(got[2].rfind("{\"event\":\"session\"", 0), 0u) << got[2];
  EXPECT_EQ(got[3], "{\"event\":\"text\",\"text\":\"二\",\"file\":\"0.txt\",\"line\":1}");

  // The player's own file behind a link of that name, or a second name of it, is left alone.
  const fs::path own = dir / "own.txt";
  std::ofstream(own) << "mine\n";
  fs::create_symlink(own, dir / "sym.jsonl");
  fs::create_hard_link(own, dir / "hard.jsonl");
  for (const char* name : {"sym.jsonl", "hard.jsonl"}) {
    EXPECT_FALSE(
        TextOutFile::Open((dir / name).string(), TextOutFile::Mode::kAppendSession, nullptr, why))
        << name;
    EXPECT_NE(why.find("link"), std::string::npos) << why;
  }
  EXPECT_EQ(ReadAll(own), "mine\n");
  fs::remove_all(dir);
}

TEST(TextOutFileTest, APipeIsNeverWaitedForAndAReaderGoneStopsTheStreamWithOneWarning) {
  const fs::path fifo = fs::path(testing::TempDir()) / "text_out_fifo";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string why;
  // Nobody reads it yet: refused at once, not waited for.
  EXPECT_FALSE(TextOutFile::Open(fifo.string(), TextOutFile::Mode::kReplace, nullptr, why));
  EXPECT_NE(why.find("nobody reads"), std::string::npos) << why;

  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::vector<std::string> warnings;
  auto out = TextOutFile::Open(
      fifo.string(), TextOutFile::Mode::kReplace,
      [&](const std::string& w) { warnings.push_back(w); }, why);
  ASSERT_TRUE(out) << why;
  out->Chosen(0);
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got - 1), 29);
  EXPECT_STREQ(got, "{\"event\":\"chosen\",\"index\":0}\n");
  // The reader goes away: no SIGPIPE (it would end this test program), one warning.
  close(reader);
  out->Text("一", "0.txt", 1);
  out->Text("二", "0.txt", 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("went away"), std::string::npos) << warnings[0];
  out.reset();
  fs::remove(fifo);
}

TEST(TextOutFileTest, ARelativeLogIsKeptInThePlayersDataFolder) {
  const fs::path data = fs::path(testing::TempDir()) / "text_out_data";
  fs::remove_all(data);
  const test::ScopedEnv dataHome("XDG_DATA_HOME", data.string());
  std::string why;
  EXPECT_EQ(PlayerTextOutPath("logs/read.jsonl", why), data / "twd3" / "logs" / "read.jsonl");
  EXPECT_TRUE(fs::is_directory(data / "twd3" / "logs"));
  EXPECT_EQ(PlayerTextOutPath("/home/p/read.jsonl", why), fs::path("/home/p/read.jsonl"));
  for (const char* bad : {"../read.jsonl", "a/../../read.jsonl", ".", "logs/.."}) {
    why.clear();
    EXPECT_TRUE(PlayerTextOutPath(bad, why).empty()) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  fs::remove_all(data);
}

TEST(TextOutFileTest, AFileThatCannotBeWrittenSaysWhy) {
  std::string why;
  EXPECT_FALSE(
      TextOutFile::Open("/nonexistent-folder/x.jsonl", TextOutFile::Mode::kReplace, nullptr, why));
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;
  // Standard output belongs to the runner's own lines.
  EXPECT_FALSE(TextOutFile::Open("-", TextOutFile::Mode::kReplace, nullptr, why));
}

TEST(TextSettingsTest, KeptInTheTextSectionAndReadBack) {
  PlayerSettings s;
  s.textOutPath = "/home/p/text.jsonl";
  s.textSocketPort = 6677;
  s.textSocketOrigins = "https://example.org null";
  s.copyText = true;
  s.speak = true;
  s.speechVoice = "female1";
  s.speechRate = -30;
  std::optional<PlayerSettings> back = ParseSettings(FormatSettings(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
  // The defaults written and read stay the defaults: all off.
  EXPECT_EQ(ParseSettings(FormatSettings(PlayerSettings{})), PlayerSettings{});
  std::optional<PlayerSettings> clamped = ParseSettings("[text]\nrate = 500\nunknown = 1\n");
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->speechRate, 100);
  for (const char* bad : {"[text]\nspeak = maybe\n", "[text]\nsocket = 70000\n",
                          "[text]\nsocket = x\n", "[text]\nrate = fast\n"}) {
    EXPECT_FALSE(ParseSettings(bad)) << bad;
  }
}

// A listening socket on a free loopback port, held while it lives.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to pick a free one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 1);
    socklen_t size = sizeof a;
    // Reads the address back to learn which port was picked; it arrives in network byte order.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
  }
  ~Listener() { close(fd); }
};

// The system's Python, where Debian's python3-websockets is, before any other on the PATH.
std::string Python() {
  return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

int FreePort() {
  // The port is copied before the temporary Listener is destroyed at the end of the statement. Its
  // socket is closed by then, so the caller can bind the number.
  return Listener().port;
}

// A WebSocket client (python3-websockets) printing "open" once connected, then each frame it
// receives as a JSON line; it gives up after a while so a broken server fails the test instead
// of hanging it.
struct Client {
  FILE* pipe = nullptr;
  explicit Client(int port) {
    const std::string script =
        "import asyncio, json, sys, websockets\n"
        "async def main():\n"
        "    async with websockets.connect('ws://127.0.0.1:" +
        std::to_string(port) +
        "/') as ws:\n"
        "        print('open', flush=True)\n"
        "        while True:\n"
        "            frame = await asyncio.wait_for(ws.recv(), 20)\n"
        "            print(json.dumps(frame, ensure_ascii=False), flush=True)\n"
        "try:\n"
        "    asyncio.run(main())\n"
        "except Exception as e:\n"
        "    print('error ' + type(e).__name__, flush=True)\n";
    const fs::path file = fs::path(testing::TempDir()) / ("ws_client_" + std::to_string(port));
    std::ofstream(file) << script;
    pipe = popen((Python() + " " + file.string()).c_str(), "r");
  }
  std::string Next() {
    char line[4096];
    if (!pipe || !std::fgets(line, sizeof line, pipe)) return "(none)";
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  ~Client() {
    if (pipe) pclose(pipe);
  }
};

// Until the server has seen what a client that connected or went did.
template <typename Done>
void AwaitServer(Done done) {
  while (!done()) std::this_thread::yield();
}

bool HaveWebsockets() {
  return std::system((Python() + " -c 'import websockets' 2>/dev/null").c_str()) == 0;
}

TEST(TextSocketTest, ClientsGetEveryFrameAfterTheyCameAndNoneBefore) {
  if (!HaveWebsockets()) GTEST_SKIP() << "python3-websockets is not installed";
  const int port = FreePort();
  std::string why;
  auto server = TextSocket::Start(port, {}, why);
  ASSERT_TRUE(server) << why;
  server->Text("前の文", "0.txt", 1);
  server->Box("not sent");
  server->Caption("not sent");
  Client client(port);
  ASSERT_EQ(client.Next(), "open");
  AwaitServer([&] { return server->Clients() == 1; });
  // A page reloaded would show the last text twice: nothing is sent on connecting.
  server->Text("一行目\n二行目", "0.txt", 3);
  server->Choice({"行く", "帰る"});
  server->Chosen(1);
  server->Text("\"引用\"", "0.txt", 4);
  server->TranslatedTextAt("Hello.", "こんにちは。", "0.txt", 5, "*A+1");
  EXPECT_EQ(client.Next(), "\"一行目\\n二行目\"");
  EXPECT_EQ(client.Next(), "\"行く\\n帰る\"");
  EXPECT_EQ(client.Next(), "\"\\\"引用\\\"\"");
  // A translation's text, then the game's own words.
  EXPECT_EQ(client.Next(), "\"Hello.\"");
  EXPECT_EQ(client.Next(), "\"こんにちは。\"");
  // Stopping the server with a client still connected ends its thread cleanly.
  server.reset();
  EXPECT_EQ(client.Next().rfind("error", 0), 0u);
}

// The local addresses listening on `port`, as /proc/net/tcp and tcp6 write them.
std::vector<std::string> Listening(int port) {
  char suffix[8];
  // The tables write ports as four upper-case hex digits, so 6677 is looked for as ":1A15".
  std::snprintf(suffix, sizeof suffix, ":%04X", port);
  std::vector<std::string> found;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    // Skips the line of column headings.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string slot, local, remote, state;
      words >> slot >> local >> remote >> state;
      // The state 0A marks a listening socket; connections on the same port have other states and
      // are left out.
      if (state == "0A" && local.size() > 5 && local.ends_with(suffix)) found.push_back(local);
    }
  }
  return found;
}

TEST(TextSocketTest, ListensOnTheLoopbackOnly) {
  const int port = FreePort();
  std::string why;
  auto server = TextSocket::Start(port, {}, why);
  ASSERT_TRUE(server) << why;
  char loopback[16];
  std::snprintf(loopback, sizeof loopback, "0100007F:%04X", port);
  EXPECT_EQ(Listening(port), std::vector<std::string>{loopback});
}

TEST(TextSocketTest, APortInUseIsRefusedWithWhy) {
  Listener busy;
  std::string why;
  EXPECT_FALSE(TextSocket::Start(busy.port, {}, why));
  EXPECT_NE(why.find(std::to_string(busy.port)), std::string::npos) << why;
  EXPECT_FALSE(TextSocket::Start(0, {}, why));
  EXPECT_FALSE(TextSocket::Start(70000, {}, why));
}

TEST(SocketGuardTest, OnlyTheLoopbacksHostAndPagesTheLoopbackOrThePlayerServe) {
  SocketGuard guard{6677, {"https://renji-xd.github.io", "null"}};
  SocketGuard strict{6677, {}};
  struct Case {
    const char* host;
    const char* origin;
    bool allowed;
  } cases[] = {
      {"127.0.0.1:6677", "", true},
      {"localhost:6677", "", true},
      {"LocalHost:6677", "", true},
      {"[::1]:6677", "", true},
      {"127.0.0.1:6677", "file://", true},
      {"127.0.0.1:6677", "http://localhost:8080", true},
      {"127.0.0.1:6677", "https://127.0.0.1", true},
      {"127.0.0.1:6677", "http://[::1]:3000", true},
      {"127.0.0.1:6677", "https://renji-xd.github.io", true},
      {"127.0.0.1:6677", "HTTPS://Renji-XD.github.io", true},
      // A name rebound to the loopback, another port, no port, no Host at all.
      {"evil.example:6677", "", false},
      {"127.0.0.1.evil.example:6677", "", false},
      {"127.0.0.1:6678", "", false},
      {"127.0.0.1:66770", "", false},
      {"127.0.0.1", "", false},
      {"", "", false},
      {"127.0.0.1:6677,evil.example", "", false},
      // Pages of the web, and names that only look like the loopback's.
      {"127.0.0.1:6677", "https://evil.example", false},
      {"127.0.0.1:6677", "http://localhost.evil.example", false},
      {"127.0.0.1:6677", "http://localhost:8080/page", false},
      {"127.0.0.1:6677", "http://evil@localhost", false},
      {"127.0.0.1:6677", "ws://localhost", false},
      {"127.0.0.1:6677", "https://renji-xd.github.io.evil.example", false},
      {"127.0.0.1:6677", "localhost", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(guard.Allows(c.host, c.origin), c.allowed) << c.host << " " << c.origin;
  }
  // Any page can send "null" from a sandboxed frame: only when the player lists it.
  EXPECT_TRUE(guard.Allows("127.0.0.1:6677", "null"));
  EXPECT_FALSE(strict.Allows("127.0.0.1:6677", "null"));
  EXPECT_FALSE(strict.Allows("127.0.0.1:6677", "https://renji-xd.github.io"));
  // The scheme's own port may be left out.
  EXPECT_TRUE((SocketGuard{80, {}}.Allows("localhost", "")));

  // The setting: what is no origin is left out, to be warned of.
  std::vector<std::string> bad;
  EXPECT_EQ(ParseSocketOrigins(" https://A.org/, http://localhost:1 null a.org https://a.org/x "
                               "://a.org https://",
                               bad),
            (std::vector<std::string>{"https://a.org", "http://localhost:1", "null"}));
  EXPECT_EQ(bad, (std::vector<std::string>{"a.org", "https://a.org/x", "://a.org", "https://"}));
}

// A raw connection to the server, for what a browser's client would not send.
struct RawClient {
  int fd = -1;
  explicit RawClient(int port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    // A broken server fails the test instead of hanging it.
    timeval limit{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~RawClient() {
    if (fd >= 0) close(fd);
  }
  // The status line of the answer to a handshake with these headers; empty when the server
  // closed the connection instead.
  std::string Handshake(const std::string& headers) {
    const std::string request =
        "GET / HTTP/1.1\r\n" + headers +
        "Upgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (fd < 0 || send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) return {};
    std::string answer;
    char buffer[512];
    while (answer.find("\r\n") == std::string::npos) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return {};
      answer.append(buffer, static_cast<size_t>(n));
    }
    return answer.substr(0, answer.find("\r\n"));
  }
  // True when the server closed this connection (not when it merely said nothing).
  bool Closed() {
    char c;
    if (fd < 0) return true;
    const ssize_t n = recv(fd, &c, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }
};

TEST(TextSocketTest, AHandshakeIsTakenOnlyFromTheLoopbackAndThePagesLetIn) {
  const int port = FreePort();
  const std::string p = std::to_string(port);
  std::string why;
  auto server = TextSocket::Start(port, {"https://renji-xd.github.io"}, why);
  ASSERT_TRUE(server) << why;
  struct Case {
    std::string headers;
    bool taken;
  } cases[] = {
      {"Host: 127.0.0.1:" + p + "\r\n", true},
      {"Host: localhost:" + p + "\r\nOrigin: http://localhost:8000\r\n", true},
      {"Host: 127.0.0.1:" + p + "\r\nOrigin: https://renji-xd.github.io\r\n", true},
      {"Host: 127.0.0.1:" + p + "\r\nOrigin: file://\r\n", true},
      {"Host: rebound.example:" + p + "\r\n", false},
      {"", false},
      {"Host: 127.0.0.1:" + p + "\r\nOrigin: https://evil.example\r\n", false},
      {"Host: 127.0.0.1:" + p + "\r\nOrigin: null\r\n", false},
      {"Host: 127.0.0.1:" + p + "\r\nOrigin: " + std::string(5000, 'a') + "\r\n", false},
  };
  for (const Case& c : cases) {
    RawClient client(port);
    const std::string status = client.Handshake(c.headers);
    EXPECT_EQ(status.rfind("HTTP/1.1 101", 0) == 0, c.taken) << c.headers << " -> " << status;
  }
}

// Descriptors open in this process.
int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(TextSocketTest, IdleConnectionsPastTheLimitAreRefusedAndNeverTakeTheGamesDescriptors) {
  if (!HaveWebsockets()) GTEST_SKIP() << "python3-websockets is not installed";
  const int port = FreePort();
  std::string why;
  auto server = TextSocket::Start(port, {}, why);
  ASSERT_TRUE(server) << why;
  const int before = OpenDescriptors();
  constexpr int kIdle = 200;
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<RawClient>(port));
  // The first ones are held; every one after them is closed by the server. The last first: the
  // server takes them in order, so once it is closed all are settled.
  ASSERT_TRUE(idle.back()->Closed());
  for (int i = TextSocket::kMaxClients; i < kIdle; ++i) {
    EXPECT_TRUE(idle[static_cast<size_t>(i)]->Closed()) << i;
  }
  EXPECT_EQ(server->Connections(), TextSocket::kMaxClients);
  // Ours are the clients' ends; the server keeps no more than its limit and its own few.
  EXPECT_LE(OpenDescriptors() - before - kIdle, TextSocket::kMaxClients + 4);
  {
    Client refused(port);
    EXPECT_EQ(refused.Next().rfind("error", 0), 0u);
  }
  // Room again once they go: a page connects and reads.
  idle.clear();
  AwaitServer([&] { return server->Connections() == 0; });
  Client client(port);
  ASSERT_EQ(client.Next(), "open");
  AwaitServer([&] { return server->Clients() == 1; });
  server->Text("また", "0.txt", 1);
  EXPECT_EQ(client.Next(), "\"また\"");
  server.reset();
  EXPECT_EQ(client.Next().rfind("error", 0), 0u);
}

}  // namespace
}  // namespace twd3
