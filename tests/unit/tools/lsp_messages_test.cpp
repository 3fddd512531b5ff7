// The language server's framing: messages split anyhow by the input, and frames that cannot be
// read reported and passed over without ending the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/lsp/message_stream.h"

namespace twd3 {
namespace {

using Kind = MessageReader::Event::Kind;

// Everything the reader makes of `input`, handed over `chunk` bytes at a time.
std::vector<MessageReader::Event> ReadAll(const std::string& input, size_t chunk,
                                          size_t maxBody = kMaxLspMessageBytes) {
  size_t at = 0;
  MessageReader reader(
      [&](char* into, size_t size) {
        const size_t n = std::min({size, chunk, input.size() - at});
        std::copy_n(input.data() + at, n, into);
        at += n;
        return n;
      },
      maxBody);
  std::vector<MessageReader::Event> events;
  for (int guard = 0; guard < 100; ++guard) {
    events.push_back(reader.Next());
    if (events.back().kind == Kind::kEnd) return events;
  }
  ADD_FAILURE() << "the reader never reached the end";
  return events;
}

// The kinds of the events; a run of bad frames counts once (garbage may be seen in pieces).
std::vector<Kind> Kinds(const std::vector<MessageReader::Event>& events) {
  std::vector<Kind> kinds;
  for (const auto& e : events) {
    if (e.kind != Kind::kBadFraming || kinds.empty() || kinds.back() != Kind::kBadFraming) {
      kinds.push_back(e.kind);
    }
  }
  return kinds;
}

TEST(LspMessages, FramesSplitAnyhowReadWhole) {
  const std::string input = FrameMessage("{\"a\":1}") +
                            "content-length:  3\r\nContent-Type: x\r\n\r\n[2]" +
                            FrameMessage("");
  for (size_t chunk : {size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
    const auto events = ReadAll(input, chunk);
    ASSERT_EQ(Kinds(events), (std::vector{Kind::kMessage, Kind::kMessage, Kind::kMessage,
                                          Kind::kEnd}))
        << chunk;
    EXPECT_EQ(events[0].text, "{\"a\":1}");
    EXPECT_EQ(events[1].text, "[2]");
    EXPECT_EQ(events[2].text, "");
  }
}

TEST(LspMessages, BadFramesAreReportedAndPassedOver) {
  const std::string next = FrameMessage("{}");
  struct Case {
    std::string input;
    std::vector<Kind> kinds;
  };
  const std::vector<Case> cases = {
      {"Content-Type: x\r\n\r\n" + next, {Kind::kBadFraming, Kind::kMessage, Kind::kEnd}},
      {"Content-Length: ten\r\n\r\n" + next, {Kind::kBadFraming, Kind::kMessage, Kind::kEnd}},
      {"Content-Length: -1\r\n\r\n" + next, {Kind::kBadFraming, Kind::kMessage, Kind::kEnd}},
      {"no colon here\r\n\r\n" + next, {Kind::kBadFraming, Kind::kMessage, Kind::kEnd}},
      {"Content-Length: 2\r\nContent-Length: 3\r\n\r\n" + next,
       {Kind::kBadFraming, Kind::kMessage, Kind::kEnd}},
      // Longer than the cap: its body is passed over, however much of it arrives.
      {"Content-Length: 20\r\n\r\n" + std::string(20, 'x') + next,
       {Kind::kTooLarge, Kind::kMessage, Kind::kEnd}},
      {"Content-Length: 99999999999999999999\r\n\r\n" + next, {Kind::kBadFraming,
                                                                 Kind::kMessage, Kind::kEnd}},
      {"Content-Length: 18446744073709551615\r\n\r\n{}", {Kind::kTooLarge, Kind::kEnd}},
      {std::string(kMaxLspHeaderBytes + 100, 'h') + next,
       {Kind::kBadFraming, Kind::kMessage, Kind::kEnd}},
      {std::string(kMaxLspHeaderBytes + 100, 'h') + "\r\n\r\n" + next,
       {Kind::kBadFraming, Kind::kMessage, Kind::kEnd}},
      {std::string(kMaxLspHeaderBytes * 3, 'h'), {Kind::kBadFraming, Kind::kEnd}},
      {"Content-Length: 8\r\n\r\n{}", {Kind::kBadFraming, Kind::kEnd}},
      {"Content-Len", {Kind::kBadFraming, Kind::kEnd}},
      {"\r\n", {Kind::kEnd}},
  };
  for (const Case& c : cases) {
    const auto events = ReadAll(c.input, 5, 10);
    EXPECT_EQ(Kinds(events), c.kinds) << c.input.substr(0, 60);
    for (const auto& e : events) {
      if (e.kind == Kind::kBadFraming || e.kind == Kind::kTooLarge) {
        EXPECT_FALSE(e.text.empty());
      }
    }
  }
}

}  // namespace
}  // namespace twd3
