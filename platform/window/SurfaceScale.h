// Layer-internal: the device pixel ratio of a top-level window's surface.
#pragma once

#include "platform/window/WindowRecord.h"

namespace platform_internal {

// Gives the surface of top new pixels at a ratio, as a move to a screen
// of that scale calls for, and marks every window in it for a paint.
void SetTopScale(WindowRecord* top, double devicePixelRatio);

}  // namespace platform_internal
