#pragma once

#include <memory>
#include <string>

#include "formats/po_file.h"

namespace twd3 {

// --translation FILE.po read for a program: the catalog, or nothing with `why` saying where the
// file is wrong ("en.po:12: end-of-line within string").
std::shared_ptr<const PoCatalog> ReadTranslationOption(const std::string& path, std::string& why);

}  // namespace twd3
