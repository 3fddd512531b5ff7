#include "platform/sdl/folder_nature.h"

namespace twd3 {

bool UnwritableFolderIsExpected() { return false; }

}  // namespace twd3
