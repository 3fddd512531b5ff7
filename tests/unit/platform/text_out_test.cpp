/*
 * Checks the ways the game's text leaves the program: as JSON lines in a file and as WebSocket
 * frames, along with the settings that control them. The JSON helpers are tested as plain strings
 * first, then TextOutFile through what is on disk while it is still open. TextSocket is tested
 * with a real client, a Python script whose output comes back through a pipe, and by looking up
 * its port in the system's table of sockets.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/settings_file.h"
#include "platform/common/text_json.h"
#include "platform/common/text_out_file.h"
#include "platform/common/text_socket.h"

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

// A line break inside the text is escaped, so the only real one ends the object and a reader can
// split the output by lines.
TEST(TextJsonTest, WritesOneObjectALine) {
  EXPECT_EQ(TextEventLine("一\n二", "0.txt", 12),
            "{\"event\":\"text\",\"text\":\"一\\n二\",\"file\":\"0.txt\",\"line\":12}\n");
  EXPECT_EQ(ChoiceEventLine({"行く", "帰\"る"}),
            "{\"event\":\"choice\",\"options\":[\"行く\",\"帰\\\"る\"]}\n");
  EXPECT_EQ(ChoiceEventLine({}), "{\"event\":\"choice\",\"options\":[]}\n");
  EXPECT_EQ(ChosenEventLine(1), "{\"event\":\"chosen\",\"index\":1}\n");
  EXPECT_EQ(BoxEventLine("終了しますか"), "{\"event\":\"box\",\"text\":\"終了しますか\"}\n");
  EXPECT_EQ(CaptionEventLine(""), "{\"event\":\"caption\",\"text\":\"\"}\n");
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
  auto out = TextOutFile::Open(path.string(), why);
  ASSERT_TRUE(out) << why;
  out->Caption("館");
  // The writer is still open here; an event waiting in a buffer would be missing.
  EXPECT_EQ(ReadAll(path), "{\"event\":\"caption\",\"text\":\"館\"}\n");
  out->Text("あ", "1.txt", 3);
  out->Chosen(0);
  EXPECT_EQ(ReadAll(path),
            "{\"event\":\"caption\",\"text\":\"館\"}\n"
            "{\"event\":\"text\",\"text\":\"あ\",\"file\":\"1.txt\",\"line\":3}\n"
            "{\"event\":\"chosen\",\"index\":0}\n");
  // Closes the file before it is removed.
  out.reset();
  fs::remove(path);
}

TEST(TextOutFileTest, AFileThatCannotBeWrittenSaysWhy) {
  std::string why;
  EXPECT_FALSE(TextOutFile::Open("/nonexistent-folder/x.jsonl", why));
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;
  // Standard output belongs to the runner's own lines.
  EXPECT_FALSE(TextOutFile::Open("-", why));
}

TEST(TextSettingsTest, KeptInTheTextSectionAndReadBack) {
  PlayerSettings s;
  s.textOutPath = "/home/p/text.jsonl";
  s.textSocketPort = 6677;
  s.copyText = true;
  s.speak = true;
  s.speechVoice = "female1";
  s.speechRate = -30;
  std::optional<PlayerSettings> back = ParseSettings(FormatSettings(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
  // The defaults written and read stay the defaults: all off.
  EXPECT_EQ(ParseSettings(FormatSettings(PlayerSettings{})), PlayerSettings{});
  // A rate out of range is moved to the limit and an unknown key is skipped, but a port out of
  // range is refused below.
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

// A WebSocket client (python3-websockets) printing each frame it receives as a JSON line; it
// gives up after a while so a broken server fails the test instead of hanging it.
struct Client {
  FILE* pipe = nullptr;
  explicit Client(int port) {
    const std::string script =
        "import asyncio, json, sys, websockets\n"
        "async def main():\n"
        "    async with websockets.connect('ws://127.0.0.1:" +
        std::to_string(port) +
        "/') as ws:\n"
        "        while True:\n"
        "            frame = await asyncio.wait_for(ws.recv(), 20)\n"
        "            print(json.dumps(frame, ensure_ascii=False), flush=True)\n"
        "try:\n"
        "    asyncio.run(main())\n"
        "except Exception as e:\n"
        "    print('error ' + type(e).__name__, flush=True)\n";
    const fs::path file = fs::path(testing::TempDir()) / ("ws_client_" + std::to_string(port));
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(file) << script;
    pipe = popen((Python() + " " + file.string()).c_str(), "r");
  }
  // Blocks until the client prints a line. Frames arrive as JSON strings, with quotes around them
  // and line breaks escaped, so one frame is always one line. Once the client has ended, the
  // answer is "(none)".
  std::string Next() {
    char line[4096];
    if (!pipe || !std::fgets(line, sizeof line, pipe)) return "(none)";
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  ~Client() {
    // pclose() waits for the script to end, which happens when the connection closes or no frame
    // has come for 20 seconds.
    if (pipe) pclose(pipe);
  }
};

TEST(TextSocketTest, ClientsGetTheLastTextAtOnceThenEveryFrame) {
  // A failed import gives a non-zero status, and the test is then skipped instead of failed.
  if (std::system((Python() + " -c 'import websockets' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "python3-websockets is not installed";
  }
  const int port = FreePort();
  std::string why;
  auto server = TextSocket::Start(port, why);
  ASSERT_TRUE(server) << why;
  // Nobody is connected yet. Of the two texts only the later one is kept for new clients, and the
  // box and caption after it must not take its place.
  server->Text("前の文", "0.txt", 1);
  server->Text("最後の文", "0.txt", 2);
  server->Box("not sent");
  server->Caption("not sent");
  Client client(port);
  // Receiving this frame also proves that the client is connected, so the frames sent from here on
  // cannot be missed.
  EXPECT_EQ(client.Next(), "\"最後の文\"");
  server->Text("一行目\n二行目", "0.txt", 3);
  server->Choice({"行く", "帰る"});
  // Sends no frame: after the choice, whose options are joined by a line break, the client's next
  // frame is the quoted text.
  server->Chosen(1);
  server->Text("\"引用\"", "0.txt", 4);
  EXPECT_EQ(client.Next(), "\"一行目\\n二行目\"");
  EXPECT_EQ(client.Next(), "\"行く\\n帰る\"");
  EXPECT_EQ(client.Next(), "\"\\\"引用\\\"\"");
  // Stopping the server with a client still connected ends its thread cleanly.
  server.reset();
  // The script prints a line starting with "error" when its connection ends, and rfind() from
  // position 0 tests for that start.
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
  auto server = TextSocket::Start(port, why);
  ASSERT_TRUE(server) << why;
  char loopback[16];
  std::snprintf(loopback, sizeof loopback, "0100007F:%04X", port);
  // Compares the whole list, so a second listener on the port, on all addresses or on IPv6, would
  // fail the test as well.
  EXPECT_EQ(Listening(port), std::vector<std::string>{loopback});
}

TEST(TextSocketTest, APortInUseIsRefusedWithWhy) {
  // Holds its port until the end of the test, so the first Start must find it taken.
  Listener busy;
  std::string why;
  EXPECT_FALSE(TextSocket::Start(busy.port, why));
  EXPECT_NE(why.find(std::to_string(busy.port)), std::string::npos) << why;
  // For a plain bind, 0 would mean any free port; here it is refused, as is a number above 65535.
  EXPECT_FALSE(TextSocket::Start(0, why));
  EXPECT_FALSE(TextSocket::Start(70000, why));
}

}  // namespace
}  // namespace twd3
