#pragma once

namespace twd3 {

// Whether a game folder this host cannot write is so by nature, with its saves kept where the
// player already looks (a page's chosen files, its saves in the page's store): no notice of where
// they go is then given. False on the desktop, where such a folder is news worth telling once.
bool UnwritableFolderIsExpected();

}  // namespace twd3
