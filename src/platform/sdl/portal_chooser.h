#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace twd3 {

// The desktop's own file chooser through the XDG desktop portal (libportal, loaded the first time
// it is asked for). The chooser runs beside the window, which keeps drawing while it is open.
class PortalChooser {
 public:
  PortalChooser();
  ~PortalChooser();
  PortalChooser(const PortalChooser&) = delete;
  PortalChooser& operator=(const PortalChooser&) = delete;

  // Opens the chooser for a disc image or, with `scenario`, for a game's first scenario file,
  // whose folder is the game. False when there is no portal to ask (no session bus, no portal
  // service, no libportal): the window's own chooser serves then.
  bool Open(bool scenario, const std::string& title);
  bool Pending() const;
  // Hands on what the portal has sent; once it has answered, true with the file chosen (empty
  // when the player cancelled or the portal failed).
  bool Answered(std::filesystem::path* chosen);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace twd3
