#include "check/lsp/lsp_server.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include "check/lsp/open_game.h"
#include "check/lsp/scenario_symbols.h"
#include "engine/command_syntax.h"
#include "formats/sjis.h"

#ifndef TWD3_VERSION
#define TWD3_VERSION "unknown"
#endif

namespace twd3 {

using nlohmann::json;

namespace {

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

// A message nested deeper than any the protocol sends is refused before it is parsed.
constexpr int kMaxDepth = 64;

// A request's parameters of the wrong shape.
struct BadParams : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const json& Member(const json& object, const char* name) {
  if (!object.is_object()) throw BadParams("an object was expected");
  const auto it = object.find(name);
  if (it == object.end()) throw BadParams(std::string("no \"") + name + "\"");
  return *it;
}

std::string String(const json& object, const char* name) {
  const json& value = Member(object, name);
  if (!value.is_string()) throw BadParams(std::string("\"") + name + "\" is not a string");
  return value.get<std::string>();
}

int32_t Int(const json& object, const char* name) {
  const json& value = Member(object, name);
  if (!value.is_number_integer()) throw BadParams(std::string("\"") + name + "\" is not an integer");
  const int64_t n = value.is_number_unsigned()
                        ? static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), INT32_MAX))
                        : value.get<int64_t>();
  if (n < 0 || n > INT32_MAX) throw BadParams(std::string("\"") + name + "\" is out of range");
  return static_cast<int32_t>(n);
}

bool TooDeep(std::string_view body) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

json ErrorResponse(const json& id, int code, std::string_view message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The file a file: URI names; nothing for another scheme or a malformed one.
std::optional<std::filesystem::path> PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  const size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  for (size_t i = slash; i < uri.size(); ++i) {
    if (uri[i] == '?' || uri[i] == '#') break;
    if (uri[i] == '%') {
      if (i + 2 >= uri.size()) return std::nullopt;
      const int hi = HexValue(uri[i + 1]);
      const int lo = HexValue(uri[i + 2]);
      if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
      path += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return std::filesystem::path(path).lexically_normal();
}

std::string UriOfPath(const std::filesystem::path& path) {
  std::string uri = "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// A name from the buffer (Shift_JIS) or the disk for the editor.
std::string ForEditor(std::string_view bytes) {
  if (IsValidUtf8(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))) {
    return std::string(bytes);
  }
  return SjisToUtf8(bytes);
}

json PositionJson(TextPosition p) { return {{"line", p.line}, {"character", p.character}}; }

json RangeJson(TextPosition start, TextPosition end) {
  return {{"start", PositionJson(start)}, {"end", PositionJson(end)}};
}

// The declared forms of a command, one a line.
std::string SyntaxText(const CommandSyntax& syntax) {
  std::string text;
  for (const Form& form : syntax.forms) {
    if (form.tolerated) continue;
    if (!text.empty()) text += '\n';
    text += FormText(syntax.keyword, form);
  }
  return text.empty() ? std::string(syntax.keyword) : text;
}

}  // namespace

struct LspServer::Session {
  struct Document {
    std::filesystem::path folder;
    std::string name;
  };

  bool initialized = false;
  bool shutdown = false;
  bool exited = false;
  std::map<std::string, Document> documents;  // by URI
  std::map<std::filesystem::path, std::unique_ptr<OpenGame>> games;
  // The URIs each game last published diagnostics for, to clear them when they are gone.
  std::map<std::filesystem::path, std::set<std::string>> published;
  std::vector<std::string> out;
  // The games named on the command line: checked at "initialized", never closed.
  std::set<std::filesystem::path> pinned;

  void Send(const json& message) { out.push_back(Dump(message)); }

  // The URI the editor knows a file of `game` by.
  std::string UriOf(const OpenGame& game, std::string_view name) const {
    for (const auto& [uri, doc] : documents) {
      if (doc.folder == game.Root() && UpperName(doc.name) == UpperName(name)) return uri;
    }
    return UriOfPath(game.Root() / std::string(name));
  }

  int32_t FileIndex(const OpenGame& game, std::string_view name) const {
    const auto& files = game.Buffer().sources.files;
    for (size_t i = 0; i < files.size(); ++i) {
      if (UpperName(files[i].name) == UpperName(name)) return static_cast<int32_t>(i);
    }
    return -1;
  }

  json DiagnosticJson(const OpenGame& game, const Diagnostic& d) const {
    TextPosition start{std::max(d.line - 1, 0), std::max(d.column - 1, 0)};
    TextPosition end = start;
    // The range covers the word the column points at.
    const int32_t file = FileIndex(game, d.file);
    if (d.line > 0 && file >= 0) {
      if (const std::optional<int64_t> pos = BufferPos(game.Buffer(), file, start)) {
        const ScenarioBuffer& buffer = game.Buffer();
        Word word = WordAt(buffer, *pos);
        // A string is covered to its closing quote.
        if (buffer.At(*pos) == '"') {
          word.end = *pos + 1;
          while (buffer.At(word.end) != '"' && buffer.At(word.end) != '\n' &&
                 buffer.At(word.end) != 0) {
            ++word.end;
          }
          if (buffer.At(word.end) == '"') ++word.end;
        }
        if (const auto span = SpanOf(buffer, *pos, std::max(word.end, *pos + 1))) {
          end = span->end;
        }
      }
    }
    json j = {{"range", RangeJson(start, end)},
              {"severity", d.severity == Diagnostic::Severity::kError     ? 1
                           : d.severity == Diagnostic::Severity::kWarning ? 2
                                                                          : 3},
              {"source", "twd3-check"},
              {"message", d.message}};
    if (!d.rule.empty()) j["code"] = d.rule;
    if (!d.notes.empty()) {
      json related = json::array();
      for (const Diagnostic& note : d.notes) {
        const TextPosition at{std::max(note.line - 1, 0), std::max(note.column - 1, 0)};
        related.push_back(
            {{"location",
              {{"uri", UriOf(game, note.file.empty() ? d.file : note.file)},
               {"range", RangeJson(at, at)}}},
             {"message", note.message}});
      }
      j["relatedInformation"] = std::move(related);
    }
    return j;
  }

  void Publish(const OpenGame& game) {
    std::map<std::string, json> byUri;
    const auto& files = game.Buffer().sources.files;
    const std::string first = files.empty() ? "0.txt" : files.front().name;
    for (const Diagnostic& d : game.Diagnostics()) {
      const std::string uri = UriOf(game, d.file.empty() ? first : d.file);
      auto [it, fresh] = byUri.try_emplace(uri, json::array());
      it->second.push_back(DiagnosticJson(game, d));
    }
    std::set<std::string>& before = published[game.Root()];
    // Open documents always hear, so a clean file is told it is clean.
    for (const auto& [uri, doc] : documents) {
      if (doc.folder == game.Root()) byUri.try_emplace(uri, json::array());
    }
    for (const std::string& uri : before) byUri.try_emplace(uri, json::array());
    before.clear();
    for (auto& [uri, list] : byUri) {
      if (!list.empty()) before.insert(uri);
      Send({{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri}, {"diagnostics", std::move(list)}}}});
    }
  }

  void Recheck(const std::filesystem::path& folder) {
    const auto it = games.find(folder);
    if (it == games.end()) return;
    it->second->Check();
    Publish(*it->second);
  }

  void Open(const json& params) {
    const json& item = Member(params, "textDocument");
    const std::string uri = String(item, "uri");
    std::string text = String(item, "text");
    const std::optional<std::filesystem::path> path = PathOfUri(uri);
    if (!path || !path->has_filename()) return;
    Document doc{path->parent_path(), path->filename().string()};
    std::unique_ptr<OpenGame>& game = games[doc.folder];
    if (!game) game = std::make_unique<OpenGame>(doc.folder);
    game->SetText(doc.name, std::move(text));
    documents[uri] = doc;
    Recheck(doc.folder);
  }

  void Change(json& params) {
    const std::string uri = String(Member(params, "textDocument"), "uri");
    json& changes = params["contentChanges"];
    if (!changes.is_array() || changes.empty()) throw BadParams("no contentChanges");
    const auto it = documents.find(uri);
    if (it == documents.end()) return;
    // Full synchronisation: the last change holds the whole text, taken out of the message
    // rather than copied (it may be megabytes).
    json& change = changes.back();
    if (!change.is_object() || change.contains("range")) {
      throw BadParams("a change of a range, not the text");
    }
    String(change, "text");
    std::string text = std::move(change["text"].get_ref<std::string&>());
    games[it->second.folder]->SetText(it->second.name, std::move(text));
    Recheck(it->second.folder);
  }

  void CloseDocument(const json& params) {
    const std::string uri = String(Member(params, "textDocument"), "uri");
    const auto it = documents.find(uri);
    if (it == documents.end()) return;
    const Document doc = it->second;
    documents.erase(it);
    OpenGame& game = *games[doc.folder];
    game.Close(doc.name);
    if (game.AnyOpen() || pinned.contains(doc.folder)) {
      Recheck(doc.folder);
      return;
    }
    // The game's last document: what it published is taken back.
    for (const std::string& published_uri : published[doc.folder]) {
      Send({{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", published_uri}, {"diagnostics", json::array()}}}});
    }
    published.erase(doc.folder);
    games.erase(doc.folder);
  }

  // The game, file index and buffer position a request's textDocument and position name.
  struct Place {
    OpenGame* game = nullptr;
    int64_t pos = 0;
  };
  std::optional<Place> PlaceOf(const json& params) {
    const std::string uri = String(Member(params, "textDocument"), "uri");
    const json& position = Member(params, "position");
    const TextPosition at{Int(position, "line"), Int(position, "character")};
    const auto it = documents.find(uri);
    if (it == documents.end()) return std::nullopt;
    OpenGame& game = *games[it->second.folder];
    const int32_t file = FileIndex(game, it->second.name);
    const std::optional<int64_t> pos = BufferPos(game.Buffer(), file, at);
    if (!pos) return std::nullopt;
    return Place{&game, *pos};
  }

  json LocationJson(const OpenGame& game, Word word) const {
    const std::optional<TextSpan> span = SpanOf(game.Buffer(), word.start, word.end);
    if (!span) return nullptr;
    return {{"uri", UriOf(game, game.Buffer().sources.files[span->file].name)},
            {"range", RangeJson(span->start, span->end)}};
  }

  // The label a place names: its name without "*".
  static std::optional<std::string> LabelAt(const OpenGame& game, int64_t pos) {
    const std::string_view word = WordText(game.Buffer(), WordAt(game.Buffer(), pos));
    if (word.size() < 2 || word[0] != '*') return std::nullopt;
    return std::string(word.substr(1));
  }

  json Definition(const json& params) {
    const std::optional<Place> place = PlaceOf(params);
    if (!place) return nullptr;
    const std::optional<std::string> label = LabelAt(*place->game, place->pos);
    if (!label) return nullptr;
    const ScenarioBuffer& buffer = place->game->Buffer();
    const auto target = buffer.labels.targets.find(*label);
    if (target == buffer.labels.targets.end()) return nullptr;
    return LocationJson(*place->game, WordAt(buffer, target->second.linePos + 1));
  }

  json References(const json& params) {
    const std::optional<Place> place = PlaceOf(params);
    if (!place) return nullptr;
    const std::optional<std::string> label = LabelAt(*place->game, place->pos);
    if (!label) return json::array();
    bool declarations = true;
    if (params.contains("context")) {
      const json& context = params["context"];
      if (context.is_object() && context.contains("includeDeclaration")) {
        if (!context["includeDeclaration"].is_boolean()) {
          throw BadParams("\"includeDeclaration\" is not a boolean");
        }
        declarations = context["includeDeclaration"].get<bool>();
      }
    }
    json list = json::array();
    for (const Word& w : LabelTokens(place->game->Buffer(), *label, declarations)) {
      json location = LocationJson(*place->game, w);
      if (!location.is_null()) list.push_back(std::move(location));
    }
    return list;
  }

  json Hover(const json& params) {
    const std::optional<Place> place = PlaceOf(params);
    if (!place) return nullptr;
    const ScenarioBuffer& buffer = place->game->Buffer();
    const Word word = WordAt(buffer, place->pos);
    if (!AtStatementStart(buffer, word.start)) return nullptr;
    const CommandSyntax* syntax = FindSyntax(WordText(buffer, word));
    if (!syntax) return nullptr;
    json hover = {{"contents", {{"kind", "markdown"},
                                {"value", "```\n" + SyntaxText(*syntax) + "\n```"}}}};
    if (const auto span = SpanOf(buffer, word.start, word.end)) {
      hover["range"] = RangeJson(span->start, span->end);
    }
    return hover;
  }

  json Completion(const json& params) {
    const std::optional<Place> place = PlaceOf(params);
    json items = json::array();
    if (!place) return items;
    const OpenGame& game = *place->game;
    const ScenarioBuffer& buffer = game.Buffer();
    // What is typed so far, to be replaced by the item.
    Word word = WordAt(buffer, place->pos);
    word.end = place->pos;
    std::optional<TextSpan> span = SpanOf(buffer, word.start, word.end);
    if (!span) return items;
    const std::string_view typed = WordText(buffer, word);
    auto add = [&](std::string label, int kind, std::string detail) {
      json item = {{"label", label},
                   {"kind", kind},
                   {"textEdit", {{"range", RangeJson(span->start, span->end)}, {"newText", label}}}};
      if (!detail.empty()) item["detail"] = std::move(detail);
      items.push_back(std::move(item));
    };
    if (InString(buffer, place->pos)) {
      // A string names a file of the game folder.
      Word inside = word;
      while (inside.start < inside.end && buffer.bytes[inside.start] == '"') ++inside.start;
      span = SpanOf(buffer, inside.start, inside.end);
      if (!span || game.Folder().Disc()) return items;
      std::error_code error;
      for (std::filesystem::directory_iterator it(game.Root(), error), end; !error && it != end;
           it.increment(error)) {
        if (it->is_regular_file(error)) add(ForEditor(it->path().filename().string()), 17, {});
      }
      return items;
    }
    if (!typed.empty() && typed[0] == '*') {
      for (const auto& [name, target] : buffer.labels.targets) {
        add("*" + ForEditor(name), 18, {});
      }
    } else if (!typed.empty() && typed[0] == '$') {
      for (const std::string& name : VariableNames(buffer)) add("$" + ForEditor(name), 6, {});
    } else if (AtStatementStart(buffer, word.start)) {
      for (const CommandSyntax& syntax : CommandSyntaxes()) {
        add(std::string(syntax.keyword), 14, SyntaxText(syntax));
      }
    }
    return items;
  }

  // A request's result; BadParams for parameters of the wrong shape.
  std::optional<json> Request(const std::string& method, const json& params) {
    if (method == "initialize") {
      initialized = true;
      return json{
          {"capabilities",
           {{"textDocumentSync", {{"openClose", true}, {"change", 1}}},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", {"*", "$", "\""}}}}}},
          {"serverInfo", {{"name", "twd3-check"}, {"version", TWD3_VERSION}}}};
    }
    if (method == "shutdown") {
      shutdown = true;
      return json(nullptr);
    }
    if (method == "textDocument/definition") return Definition(params);
    if (method == "textDocument/references") return References(params);
    if (method == "textDocument/hover") return Hover(params);
    if (method == "textDocument/completion") return Completion(params);
    return std::nullopt;
  }

  void Notification(const std::string& method, json& params) {
    if (method == "exit") {
      exited = true;
    } else if (!initialized || shutdown) {
      return;
    } else if (method == "initialized") {
      for (const std::filesystem::path& folder : pinned) {
        std::unique_ptr<OpenGame>& game = games[folder];
        if (!game) game = std::make_unique<OpenGame>(folder);
        Recheck(folder);
      }
    } else if (method == "textDocument/didOpen") {
      Open(params);
    } else if (method == "textDocument/didChange") {
      Change(params);
    } else if (method == "textDocument/didClose") {
      CloseDocument(params);
    } else if (method == "textDocument/didSave") {
      const std::string uri = String(Member(params, "textDocument"), "uri");
      if (const auto it = documents.find(uri); it != documents.end()) Recheck(it->second.folder);
    }
  }

  void Handle(std::string_view body) {
    if (TooDeep(body)) {
      Send(ErrorResponse(nullptr, kInvalidRequest, "the message is nested too deeply"));
      return;
    }
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      Send(ErrorResponse(nullptr, kParseError, "the message is not JSON"));
      return;
    }
    if (!message.is_object()) {
      Send(ErrorResponse(nullptr, kInvalidRequest, "the message is not a JSON-RPC object"));
      return;
    }
    const auto id = message.find("id");
    const bool request = id != message.end();
    if (request && !id->is_number_integer() && !id->is_string()) {
      Send(ErrorResponse(nullptr, kInvalidRequest, "the id is neither a number nor a string"));
      return;
    }
    const auto methodIt = message.find("method");
    if (methodIt == message.end() || !methodIt->is_string()) {
      // A response to nothing this server asked, or no method at all.
      if (request && !message.contains("result") && !message.contains("error")) {
        Send(ErrorResponse(*id, kInvalidRequest, "no method"));
      }
      return;
    }
    const std::string method = methodIt->get<std::string>();
    if (!message.contains("params")) message["params"] = json::object();
    json& params = message["params"];
    try {
      if (!request) {
        Notification(method, params);
        return;
      }
      if (!initialized && method != "initialize") {
        Send(ErrorResponse(*id, kServerNotInitialized, "initialize comes first"));
        return;
      }
      if (shutdown) {
        Send(ErrorResponse(*id, kInvalidRequest, "the server is shut down"));
        return;
      }
      const std::optional<json> result = Request(method, params);
      if (!result) {
        Send(ErrorResponse(*id, kMethodNotFound, "no method " + method));
        return;
      }
      Send({{"jsonrpc", "2.0"}, {"id", *id}, {"result", *result}});
    } catch (const BadParams& e) {
      if (request) Send(ErrorResponse(*id, kInvalidParams, e.what()));
    } catch (const json::exception& e) {
      if (request) Send(ErrorResponse(*id, kInvalidParams, e.what()));
    }
  }
};

LspServer::LspServer(std::vector<std::filesystem::path> games)
    : session_(std::make_unique<Session>()) {
  for (std::filesystem::path& game : games) {
    session_->pinned.insert(std::filesystem::absolute(game).lexically_normal());
  }
}
LspServer::~LspServer() = default;

std::vector<std::string> LspServer::Handle(std::string_view body) {
  session_->out.clear();
  session_->Handle(body);
  return std::move(session_->out);
}

std::string LspServer::FramingError(std::string_view why) const {
  return Dump(ErrorResponse(nullptr, kParseError, why));
}

bool LspServer::Exited() const { return session_->exited; }
int LspServer::ExitStatus() const { return session_->shutdown ? 0 : 1; }

}  // namespace twd3
