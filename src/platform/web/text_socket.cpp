#include "platform/common/text_socket.h"

namespace twd3 {

// A page serves no socket: the text goes to a file or to the page itself.
std::unique_ptr<TextSocket> TextSocket::Start(int, const std::vector<std::string>&,
                                              std::string& why) {
  why = "this build serves no text socket";
  return nullptr;
}

TextSocket::~TextSocket() = default;
void TextSocket::Text(const std::string&, const std::string&, int) {}
void TextSocket::Choice(const std::vector<std::string>&) {}
int TextSocket::Clients() { return 0; }

}  // namespace twd3
