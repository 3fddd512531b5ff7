#include "platform/sdl/folder_browser.h"

#include <algorithm>
#include <system_error>

#include "platform/disc_game.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {
// A folder of a hundred thousand files is listed in part rather than hold the window.
constexpr size_t kMaxEntries = 5000;
}  // namespace

void FolderBrowser::Open(const fs::path& path) {
  std::error_code ec;
  fs::path at = fs::absolute(path, ec).lexically_normal();
  if (at.empty()) at = "/";
  while (!fs::is_directory(at, ec) && at.has_relative_path()) at = at.parent_path();
  folder = at;
  entries.clear();
  error.clear();
  fs::directory_iterator it(at, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    error = ec.message();
    return;
  }
  for (const fs::directory_entry& e : it) {
    if (entries.size() >= kMaxEntries) break;
    std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code fileEc;
    if (e.is_directory(fileEc)) {
      entries.push_back({name, true});
    } else if (imagesToo && e.is_regular_file(fileEc) &&
               (IsDiscSheetName(e.path()) || IsDiscSectorsName(e.path()))) {
      entries.push_back({name, false});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.folder != b.folder ? a.folder : a.name < b.name;
  });
}

}  // namespace twd3
