#pragma once

// The runner's screenshots are written by the code the window's screenshot key uses too.
#include "platform/common/screenshot_file.h"
