#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace twd3 {

// twd3-check --lsp: a language server for scenario files. Each open document's folder is a game;
// the game is checked again, with the open documents' text in place of the files', whenever one
// changes. Messages go in and come out as JSON bodies; the framing is message_stream's.
class LspServer {
 public:
  // `games`: folders checked as soon as the editor has started the server, kept open throughout.
  explicit LspServer(std::vector<std::filesystem::path> games = {});
  ~LspServer();
  LspServer(const LspServer&) = delete;
  LspServer& operator=(const LspServer&) = delete;

  // One message's body; the bodies to send back, in order. A body that is no JSON-RPC message
  // gets an error response (a notification's mistakes are dropped), never an exception.
  std::vector<std::string> Handle(std::string_view body);
  // The error response for a frame that could not be read.
  std::string FramingError(std::string_view why) const;

  // After "exit": the program ends with ExitStatus() (0 when "shutdown" came first).
  bool Exited() const;
  int ExitStatus() const;

 private:
  struct Session;
  std::unique_ptr<Session> session_;
};

}  // namespace twd3
