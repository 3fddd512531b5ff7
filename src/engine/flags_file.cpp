#include "engine/flags_file.h"

#include <system_error>

#include "engine/engine.h"
#include "engine/slots.h"

namespace twd3 {

void ReadGlobalFlags(Engine& e) {
  e.globalFlags = GlobalFlags{};
  std::error_code error;
  if (auto bytes = e.folder.Read("global.sav", GlobalFlags::kMaxFileBytes, error)) {
    e.globalFlags = ParseGlobalFlags(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  } else if (error != std::errc::no_such_file_or_directory) {
    e.window.Warn("cannot read global.sav: " + error.message() + "; the flags start at 0");
  }
}

void WriteGlobalFlags(Engine& e) {
  const std::string text = FormatGlobalFlags(e.globalFlags);
  if (!e.folder.Write("global.sav",
                      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
    // The game goes on; the player should know the flags will not last.
    e.ShowBox(Message("global.savに書き込めません"));
    return;
  }
  TellWhereSavesGo(e);
}

}  // namespace twd3
