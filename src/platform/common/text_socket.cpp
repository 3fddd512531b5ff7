#include "platform/common/text_socket.h"

#include <dlfcn.h>
#include <libwebsockets.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace twd3 {
namespace {

// libwebsockets (and OpenSSL, which it loads) only when a text socket is asked for: relocating
// them cost every start a few milliseconds and a megabyte for a feature few players use. Kept for
// the rest of the run.
struct WebSockets {
  decltype(&lws_set_log_level) setLogLevel = nullptr;
  decltype(&lws_create_context) createContext = nullptr;
  decltype(&lws_create_vhost) createVhost = nullptr;
  decltype(&lws_context_destroy) destroyContext = nullptr;
  decltype(&lws_cancel_service) cancelService = nullptr;
  decltype(&lws_service) service = nullptr;
  decltype(&lws_write) write = nullptr;
  decltype(&lws_callback_on_writable) onWritable = nullptr;
  decltype(&lws_callback_on_writable_all_protocol) onWritableAll = nullptr;
  decltype(&lws_context_user) contextUser = nullptr;
  decltype(&lws_get_context) getContext = nullptr;
  decltype(&lws_get_protocol) getProtocol = nullptr;
  decltype(&lws_hdr_total_length) headerLength = nullptr;
  decltype(&lws_hdr_copy) copyHeader = nullptr;
  std::string error;  // why it could not be loaded

  WebSockets() {
    void* lib = dlopen("libwebsockets.so.17", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      error = why ? why : "libwebsockets.so.17 could not be loaded";
      return;
    }
    auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(lib, name));
      if (!function && error.empty()) error = std::string("libwebsockets.so.17 lacks ") + name;
    };
    find(setLogLevel, "lws_set_log_level");
    find(createContext, "lws_create_context");
    find(createVhost, "lws_create_vhost");
    find(destroyContext, "lws_context_destroy");
    find(cancelService, "lws_cancel_service");
    find(service, "lws_service");
    find(write, "lws_write");
    find(onWritable, "lws_callback_on_writable");
    find(onWritableAll, "lws_callback_on_writable_all_protocol");
    find(contextUser, "lws_context_user");
    find(getContext, "lws_get_context");
    find(getProtocol, "lws_get_protocol");
    find(headerLength, "lws_hdr_total_length");
    find(copyHeader, "lws_hdr_copy");
  }
};

// Loaded by the first TextSocket::Start; every later use comes after a successful one.
const WebSockets& Lws() {
  static const WebSockets library;
  return library;
}

int Callback(lws* wsi, lws_callback_reasons reason, void* user, void*, size_t) {
  auto* server = static_cast<TextSocket*>(Lws().contextUser(Lws().getContext(wsi)));
  auto* session = static_cast<TextSocket::Session*>(user);
  switch (reason) {
    // Every connection, handshaken or not, from its accepting on; one over the limit is closed
    // at once.
    case LWS_CALLBACK_FILTER_NETWORK_CONNECTION:
      return server->Accepting() ? 0 : 1;
    case LWS_CALLBACK_WSI_CREATE:
      server->Opened();
      break;
    case LWS_CALLBACK_WSI_DESTROY:
      server->Closed();
      break;
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      return server->Admits(wsi) ? 0 : 1;
    case LWS_CALLBACK_ESTABLISHED:
      server->Joined(*session);
      Lws().onWritable(wsi);
      break;
    case LWS_CALLBACK_CLOSED:
      server->Left();
      break;
    case LWS_CALLBACK_SERVER_WRITEABLE:
      if (server->SendNext(wsi, *session)) Lws().onWritable(wsi);
      break;
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
      // A new frame: every client is asked to take it.
      Lws().onWritableAll(Lws().getContext(wsi), Lws().getProtocol(wsi));
      break;
    default:
      break;
  }
  return 0;
}

const lws_protocols kProtocols[] = {
    {"text", Callback, sizeof(TextSocket::Session), 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// A header of the handshake; false when it is too long to be one a browser sends.
bool Header(lws* wsi, lws_token_indexes token, std::string& value) {
  constexpr int kLongest = 1024;
  const int length = Lws().headerLength(wsi, token);
  if (length < 0 || length > kLongest) return false;
  char buffer[kLongest + 1];
  const int copied = length == 0 ? 0 : Lws().copyHeader(wsi, buffer, sizeof buffer, token);
  if (copied < 0) return false;
  value.assign(buffer, static_cast<size_t>(copied));
  return true;
}

}  // namespace

bool TextSocket::Admits(lws* wsi) const {
  std::string host, origin;
  return Header(wsi, WSI_TOKEN_HOST, host) && Header(wsi, WSI_TOKEN_ORIGIN, origin) &&
         guard_.Allows(host, origin);
}

std::unique_ptr<TextSocket> TextSocket::Start(int port, const std::vector<std::string>& origins,
                                              std::string& why) {
  if (port < 1 || port > 65535) {
    why = "no such port";
    return nullptr;
  }
  const WebSockets& lib = Lws();
  if (!lib.error.empty()) {
    why = lib.error;
    return nullptr;
  }
  // The library's own lines would repeat ours; the warning below says what matters.
  lib.setLogLevel(0, nullptr);
  std::unique_ptr<TextSocket> server(new TextSocket());
  server->guard_.port = port;
  server->guard_.origins = origins;
  lws_context_creation_info info;
  std::memset(&info, 0, sizeof info);
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DISABLE_IPV6;
  info.user = server.get();
  info.gid = -1;
  info.uid = -1;
  // The library's table of descriptors, bounded whatever the clients do: room for the clients,
  // the listening socket, the wake-up pipe, and to spare, so that one over the limit is closed
  // rather than left waiting.
  info.fd_limit_per_thread = 2 * kMaxClients + 8;
  server->context_ = lib.createContext(&info);
  if (!server->context_) {
    why = "the WebSocket library did not start";
    return nullptr;
  }
  lws_context_creation_info vhost;
  std::memset(&vhost, 0, sizeof vhost);
  vhost.port = port;
  // The loopback only: the text is the player's own. The address binds only a socket of its
  // own family; a dual-stack one would listen everywhere.
  vhost.iface = "127.0.0.1";
  vhost.options = LWS_SERVER_OPTION_DISABLE_IPV6;
  vhost.protocols = kProtocols;
  vhost.gid = -1;
  vhost.uid = -1;
  if (!lib.createVhost(server->context_, &vhost)) {
    why = "port " + std::to_string(port) + " is in use or cannot be listened on";
    return nullptr;  // the destructor ends the context
  }
  server->thread_ = std::thread([s = server.get()] { s->Serve(); });
  return server;
}

TextSocket::~TextSocket() {
  if (thread_.joinable()) {
    stop_ = true;
    Lws().cancelService(context_);
    thread_.join();
  }
  if (context_) Lws().destroyContext(context_);
}

void TextSocket::Serve() {
  while (!stop_) {
    if (Lws().service(context_, 0) < 0) break;
  }
}

void TextSocket::Joined(Session& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++clients_;
  s.next = firstSerial_ + frames_.size();
}

int TextSocket::Clients() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clients_;
}

void TextSocket::Left() {
  std::lock_guard<std::mutex> lock(mutex_);
  --clients_;
}

bool TextSocket::SendNext(lws* wsi, Session& s) {
  std::vector<unsigned char> buffer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (s.next < firstSerial_) s.next = firstSerial_;
    const uint64_t end = firstSerial_ + frames_.size();
    if (s.next >= end) return false;
    const std::string& frame = frames_[s.next - firstSerial_];
    buffer.resize(LWS_PRE + frame.size());
    std::memcpy(buffer.data() + LWS_PRE, frame.data(), frame.size());
    ++s.next;
  }
  const size_t size = buffer.size() - LWS_PRE;
  if (Lws().write(wsi, buffer.data() + LWS_PRE, size, LWS_WRITE_TEXT) < static_cast<int>(size)) {
    return false;  // the connection is closing
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return s.next < firstSerial_ + frames_.size();
}

void TextSocket::Send(std::string frame) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clients_ == 0) return;  // a client that connects later starts from the next one
    frames_.push_back(std::move(frame));
    if (frames_.size() > kKeptFrames) {
      frames_.pop_front();
      ++firstSerial_;
    }
  }
  Lws().cancelService(context_);
}

void TextSocket::Text(const std::string& text, const std::string&, int) {
  Send(text);
}

void TextSocket::TranslatedTextAt(const std::string& text, const std::string& original,
                                  const std::string&, int, const std::string&) {
  Send(text);
  if (!original.empty()) Send(original);
}

void TextSocket::Choice(const std::vector<std::string>& options) {
  std::string frame;
  for (size_t i = 0; i < options.size(); ++i) {
    if (i > 0) frame.push_back('\n');
    frame += options[i];
  }
  Send(std::move(frame));
}

}  // namespace twd3
