#include "platform/common/text_out_path.h"

#include <system_error>

#include "platform/common/user_dirs.h"

namespace twd3 {

std::filesystem::path PlayerTextOutPath(const std::string& out, std::string& why) {
  namespace fs = std::filesystem;
  const fs::path path(out);
  if (path.is_absolute()) return path.lexically_normal();
  const fs::path home = DataHome();
  if (home.empty()) {
    why = "no home folder to keep it in";
    return {};
  }
  const fs::path relative = path.lexically_normal();
  if (relative.empty() || relative == "." || *relative.begin() == ".." ||
      !relative.has_filename()) {
    why = "it leaves the folder " + (home / "twd3").string();
    return {};
  }
  const fs::path full = home / "twd3" / relative;
  std::error_code ec;
  fs::create_directories(full.parent_path(), ec);
  return full;
}

}  // namespace twd3
