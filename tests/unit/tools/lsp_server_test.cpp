// The language server driven in-process with JSON-RPC messages, as an editor sends them: a game
// checked with the editor's text in place of its files, labels found across files, completion
// and hover from the command table, and hostile messages answered without a crash.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/lsp/lsp_server.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

using nlohmann::json;

class LspServerTest : public ::testing::Test {
 protected:
  LspServerTest()
      : game_({{"0.txt", "*START\nDEFINE $愛\nGOTO *NEXT\n"},
               {"1.txt", "*NEXT\nIF $愛 == 1 THEN *NEXT\nBG \"sky.bmp\"\nEND\n"}},
              false) {
    Request("initialize", {{"processId", nullptr}, {"capabilities", json::object()}});
    Notify("initialized", json::object());
  }

  std::string Uri(const std::string& name) const { return "file://" + (game_.Dir() / name).string(); }

  std::vector<json> Send(const json& message) {
    std::vector<json> replies;
    for (const std::string& body : server_.Handle(message.dump())) {
      replies.push_back(json::parse(body));
    }
    return replies;
  }
  std::vector<json> Notify(const std::string& method, const json& params) {
    return Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  // The one reply to a request.
  json Request(const std::string& method, const json& params) {
    const std::vector<json> replies =
        Send({{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}});
    EXPECT_EQ(replies.size(), 1u) << method;
    if (replies.size() != 1) return nullptr;
    EXPECT_EQ(replies[0]["id"], id_);
    return replies[0];
  }
  json At(const std::string& file, int line, int character) {
    return {{"textDocument", {{"uri", Uri(file)}}},
            {"position", {{"line", line}, {"character", character}}}};
  }
  // The diagnostics published for `uri` among `replies`.
  static json DiagnosticsFor(const std::vector<json>& replies, const std::string& uri) {
    for (const json& r : replies) {
      if (r.value("method", "") == "textDocument/publishDiagnostics" && r["params"]["uri"] == uri) {
        return r["params"]["diagnostics"];
      }
    }
    ADD_FAILURE() << "nothing published for " << uri;
    return nullptr;
  }
  std::vector<json> Open(const std::string& name, const std::string& text) {
    return Notify("textDocument/didOpen",
                  {{"textDocument",
                    {{"uri", Uri(name)}, {"languageId", "twd3"}, {"version", 1}, {"text", text}}}});
  }
  std::vector<json> Change(const std::string& name, const std::string& text) {
    return Notify("textDocument/didChange",
                  {{"textDocument", {{"uri", Uri(name)}, {"version", 2}}},
                   {"contentChanges", {{{"text", text}}}}});
  }

  test::GameRun game_;
  LspServer server_;
  int id_ = 0;
};

TEST_F(LspServerTest, DiagnosticsFollowTheEditorsText) {
  // sky.bmp is missing: reported in 1.txt, which is not open, over the whole string.
  std::vector<json> replies = Open("0.txt", "*START\nDEFINE $愛\nGOTO *NEXT\n");
  json one = DiagnosticsFor(replies, Uri("1.txt"));
  ASSERT_EQ(one.size(), 1u) << one;
  EXPECT_EQ(one[0]["severity"], 1);
  EXPECT_EQ(one[0]["code"], "missing-file");
  EXPECT_NE(one[0]["message"].get<std::string>().find("sky.bmp"), std::string::npos);
  EXPECT_EQ(one[0]["range"], (json{{"start", {{"line", 2}, {"character", 3}}},
                                   {"end", {{"line", 2}, {"character", 12}}}}));
  EXPECT_EQ(DiagnosticsFor(replies, Uri("0.txt")), json::array());

  // A typo typed in the editor, after a full-width character: the column counts it as one unit.
  replies = Change("0.txt", "*START\nDEFINE $愛\nMOV $愛 1:GOTO *NEXTT\n");
  const json zero = DiagnosticsFor(replies, Uri("0.txt"));
  ASSERT_FALSE(zero.empty()) << replies.size();
  bool missing = false;
  for (const json& d : zero) {
    if (d["message"].get<std::string>().find("*NEXTT") == std::string::npos) continue;
    missing = true;
    EXPECT_EQ(d["range"], (json{{"start", {{"line", 2}, {"character", 14}}},
                                {"end", {{"line", 2}, {"character", 20}}}}));
  }
  EXPECT_TRUE(missing) << zero;

  // A character Shift_JIS cannot hold, at its place; then closing the document takes the
  // game's diagnostics back.
  replies = Change("0.txt", "*START\n\xF0\x9F\x98\x80\n");
  const json bad = DiagnosticsFor(replies, Uri("0.txt"));
  ASSERT_EQ(bad.size(), 1u) << bad;
  EXPECT_EQ(bad[0]["range"]["start"], (json{{"line", 1}, {"character", 0}}));
  replies = Notify("textDocument/didClose", {{"textDocument", {{"uri", Uri("0.txt")}}}});
  EXPECT_EQ(DiagnosticsFor(replies, Uri("0.txt")), json::array());
}

TEST_F(LspServerTest, LabelsAreFoundAcrossFiles) {
  Open("0.txt", "*START\nDEFINE $愛\nGOTO *NEXT\n");
  const json definition = Request("textDocument/definition", At("0.txt", 2, 7))["result"];
  EXPECT_EQ(definition["uri"], Uri("1.txt"));
  EXPECT_EQ(definition["range"], (json{{"start", {{"line", 0}, {"character", 0}}},
                                       {"end", {{"line", 0}, {"character", 5}}}}));
  // From the IF's operand, after a full-width character.
  EXPECT_EQ(Request("textDocument/definition", At("1.txt", 1, 16))["result"], nullptr)
      << "1.txt is not open";
  Open("1.txt", "*NEXT\nIF $愛 == 1 THEN *NEXT\nBG \"sky.bmp\"\nEND\n");
  EXPECT_EQ(Request("textDocument/definition", At("1.txt", 1, 18))["result"]["range"]["start"],
            (json{{"line", 0}, {"character", 0}}));

  json refs = Request("textDocument/references",
                      {{"textDocument", {{"uri", Uri("1.txt")}}},
                       {"position", {{"line", 0}, {"character", 2}}},
                       {"context", {{"includeDeclaration", true}}}})["result"];
  ASSERT_EQ(refs.size(), 3u) << refs;
  EXPECT_EQ(refs[0]["uri"], Uri("1.txt"));
  EXPECT_EQ(refs[1]["uri"], Uri("0.txt"));
  EXPECT_EQ(refs[1]["range"]["start"], (json{{"line", 2}, {"character", 5}}));
  EXPECT_EQ(refs[2]["range"]["start"], (json{{"line", 1}, {"character", 16}}));
  EXPECT_EQ(Request("textDocument/definition", At("0.txt", 1, 2))["result"], nullptr);
}

TEST_F(LspServerTest, CompletionAndHoverComeFromTheGame) {
  Open("0.txt", "*START\nDEFINE $愛\nGOTO *NEXT\nG\nGOTO *\nMOV $\nBG \"\n");
  auto labels = [](const json& items) {
    std::vector<std::string> out;
    for (const json& item : items) out.push_back(item["label"]);
    return out;
  };
  const json commands = Request("textDocument/completion", At("0.txt", 3, 1))["result"];
  const auto it = std::find_if(commands.begin(), commands.end(),
                               [](const json& item) { return item["label"] == "GOTO"; });
  ASSERT_NE(it, commands.end());
  EXPECT_EQ((*it)["detail"], "GOTO *LABEL");
  EXPECT_EQ((*it)["textEdit"]["range"]["start"], (json{{"line", 3}, {"character", 0}}));

  const auto targets = labels(Request("textDocument/completion", At("0.txt", 4, 6))["result"]);
  EXPECT_NE(std::find(targets.begin(), targets.end(), "*NEXT"), targets.end());
  EXPECT_NE(std::find(targets.begin(), targets.end(), "*START"), targets.end());
  EXPECT_EQ(labels(Request("textDocument/completion", At("0.txt", 5, 5))["result"]),
            std::vector<std::string>{"$愛"});
  const auto files = labels(Request("textDocument/completion", At("0.txt", 6, 4))["result"]);
  EXPECT_NE(std::find(files.begin(), files.end(), "1.txt"), files.end());

  const json hover = Request("textDocument/hover", At("0.txt", 2, 1))["result"];
  EXPECT_NE(hover["contents"]["value"].get<std::string>().find("GOTO *LABEL"), std::string::npos);
  EXPECT_EQ(Request("textDocument/hover", At("0.txt", 0, 1))["result"], nullptr);
}

TEST_F(LspServerTest, HostileMessagesGetErrorsNeverACrash) {
  Open("0.txt", "*START\nEND\n");
  struct Case {
    std::string body;
    int code;  // 0: no reply at all
  };
  const std::vector<Case> cases = {
      {"{not json", -32700},
      {"[1,2,3]", -32600},
      {"\"text\"", -32600},
      {std::string(100, '[') + std::string(100, ']'), -32600},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})", -32600},
      {R"({"jsonrpc":"2.0","id":1})", -32600},
      {R"({"jsonrpc":"2.0","id":1,"method":"no/such"})", -32601},
      {R"({"jsonrpc":"2.0","method":"no/such"})", 0},
      {R"({"jsonrpc":"2.0","id":1,"method":7})", -32600},
      {R"({"jsonrpc":"2.0","id":1,"method":"textDocument/definition","params":7})", -32602},
      {R"({"jsonrpc":"2.0","id":1,"method":"textDocument/definition","params":{"textDocument":{"uri":3}}})",
       -32602},
      {R"({"jsonrpc":"2.0","id":"x","method":"textDocument/completion","params":{"textDocument":{"uri":"file:///a/0.txt"},"position":{"line":"1","character":0}}})",
       -32602},
      {R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///a/0.txt"},"position":{"line":1e300,"character":0}}})",
       -32602},
      {R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///a/0.txt"},"position":{"line":-1,"character":0}}})",
       -32602},
      {R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":5},"contentChanges":"x"}})",
       0},
      {R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file://host/x","text":1}}})",
       0},
      {R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"http://x/0.txt","text":"A"}}})",
       0},
  };
  for (const Case& c : cases) {
    std::vector<json> replies;
    for (const std::string& body : server_.Handle(c.body)) replies.push_back(json::parse(body));
    if (c.code == 0) {
      EXPECT_TRUE(replies.empty()) << c.body;
      continue;
    }
    ASSERT_EQ(replies.size(), 1u) << c.body;
    EXPECT_EQ(replies[0]["error"]["code"], c.code) << c.body;
  }
  // A place far past the file's end has no answer; the server still serves.
  EXPECT_EQ(Request("textDocument/definition", At("0.txt", 2000000000, 2000000000))["result"],
            nullptr);
  EXPECT_EQ(json::parse(server_.FramingError("bad"))["error"]["code"], -32700);

  // Requests before initialize and after shutdown are refused; exit after shutdown is 0.
  LspServer fresh;
  const json early = json::parse(fresh.Handle(R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})")[0]);
  EXPECT_EQ(early["error"]["code"], -32002);
  EXPECT_EQ(Request("shutdown", nullptr)["result"], nullptr);
  EXPECT_EQ(Request("textDocument/hover", At("0.txt", 0, 0))["error"]["code"], -32600);
  Notify("exit", nullptr);
  EXPECT_TRUE(server_.Exited());
  EXPECT_EQ(server_.ExitStatus(), 0);
}

}  // namespace
}  // namespace twd3
