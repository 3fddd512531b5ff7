#include "platform/common/text_socket_guard.h"

#include <algorithm>

namespace twd3 {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

bool IsLoopbackName(std::string_view name) {
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "name" and "port" of "name[:port]"; the port is empty when there is none.
void SplitPort(std::string_view authority, std::string_view& name, std::string_view& port) {
  const size_t colon = authority.rfind(':');
  const size_t bracket = authority.rfind(']');
  if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) {
    name = authority;
    port = {};
    return;
  }
  name = authority.substr(0, colon);
  port = authority.substr(colon + 1);
}

// scheme://host[:port], nothing after it; the scheme and the host in `scheme`, `authority`.
bool SplitOrigin(std::string_view origin, std::string_view& scheme, std::string_view& authority) {
  const size_t sep = origin.find("://");
  if (sep == std::string_view::npos || sep == 0) return false;
  scheme = origin.substr(0, sep);
  authority = origin.substr(sep + 3);
  if (authority.empty()) return false;
  for (const char c : scheme) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) {
      return false;
    }
  }
  for (const char c : authority) {
    if (c <= ' ' || c == '/' || c == '?' || c == '#' || c == '@' || c == ',' || c == 0x7f) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool SocketGuard::Allows(std::string_view hostHeader, std::string_view originHeader) const {
  const std::string host = Lower(hostHeader);
  std::string_view name, port;
  SplitPort(host, name, port);
  if (!IsLoopbackName(name)) return false;
  // A browser leaves out only the scheme's own port.
  if (port.empty() ? this->port != 80 : port != std::to_string(this->port)) return false;

  if (originHeader.empty()) return true;  // not a browser's page
  const std::string origin = Lower(originHeader);
  // "null" is not among them: any page can send it from a sandboxed frame.
  if (origin == "file://") return true;
  if (std::find(origins.begin(), origins.end(), origin) != origins.end()) return true;
  std::string_view scheme, authority;
  if (!SplitOrigin(origin, scheme, authority) || (scheme != "http" && scheme != "https")) {
    return false;
  }
  SplitPort(authority, name, port);
  return IsLoopbackName(name) && (port.empty() || AllDigits(port));
}

std::vector<std::string> ParseSocketOrigins(std::string_view text, std::vector<std::string>& bad) {
  std::vector<std::string> found;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == ',') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',') ++end;
    std::string origin = Lower(text.substr(i, end - i));
    if (origin.ends_with('/') && !origin.ends_with("://")) origin.pop_back();
    std::string_view scheme, authority;
    if (origin == "null" || SplitOrigin(origin, scheme, authority)) {
      found.push_back(std::move(origin));
    } else {
      bad.emplace_back(text.substr(i, end - i));
    }
    i = end;
  }
  return found;
}

}  // namespace twd3
