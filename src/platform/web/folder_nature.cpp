#include "platform/sdl/folder_nature.h"

namespace twd3 {

// The files a player chose are read-only to a page, and the page keeps every save in its store.
bool UnwritableFolderIsExpected() { return true; }

}  // namespace twd3
