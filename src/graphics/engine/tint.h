#pragma once

// The tint filter as the transitions and effects re-apply it: ApplyTintIfOn lives with the
// colour filters.
#include "graphics/engine/filters.h"
