// The rectangle arithmetic of the update area, which is kept as one
// rectangle (the bounding box of everything invalidated) rather than a
// region.
#pragma once

#include "platform/posix/window/window_types.h"

namespace doz::platform::posix {

// The smallest rectangle holding both; an empty one counts for nothing.
Rect UnionRect(const Rect& a, const Rect& b);

// The part of `a` inside `b` (empty when they do not meet).
Rect IntersectRect(const Rect& a, const Rect& b);

// `area` without `removed`, when that is a rectangle; otherwise `area`
// unchanged (the update area may be larger than needed, never smaller).
Rect SubtractRect(const Rect& area, const Rect& removed);

}  // namespace doz::platform::posix
