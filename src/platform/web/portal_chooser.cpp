#include "platform/sdl/portal_chooser.h"

namespace twd3 {

// A page has no desktop portal: the list's chooser drawn in the window serves.
struct PortalChooser::State {};

PortalChooser::PortalChooser() = default;
PortalChooser::~PortalChooser() = default;
bool PortalChooser::Open(bool, const std::string&) {
  return false;
}
bool PortalChooser::Pending() const {
  return false;
}
bool PortalChooser::Answered(std::filesystem::path*) {
  return false;
}

}  // namespace twd3
