#include "platform/posix/window/update_rect.h"

#include <algorithm>

namespace doz::platform::posix {

Rect UnionRect(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? Rect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Rect IntersectRect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? Rect{} : r;
}

Rect SubtractRect(const Rect& area, const Rect& removed) {
    const Rect overlap = IntersectRect(area, removed);
    if (overlap.IsEmpty()) return area;
    if (overlap == area) return {};
    Rect rest = area;
    const bool fullWidth = overlap.left == area.left && overlap.right == area.right;
    const bool fullHeight = overlap.top == area.top && overlap.bottom == area.bottom;
    if (fullWidth && overlap.top == area.top) {
        rest.top = overlap.bottom;
    } else if (fullWidth && overlap.bottom == area.bottom) {
        rest.bottom = overlap.top;
    } else if (fullHeight && overlap.left == area.left) {
        rest.left = overlap.right;
    } else if (fullHeight && overlap.right == area.right) {
        rest.right = overlap.left;
    }
    return rest;
}

}  // namespace doz::platform::posix
