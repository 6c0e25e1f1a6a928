// Layer-internal: the part of a window's client area that waits to be
// painted, as a short list of rectangles (they may overlap). Two far-apart
// invalidations stay two rectangles, and validating a part removes just
// that part. The list keeps its capacity, so a window that is invalidated
// and painted over and over allocates nothing after its first paint.
#pragma once

#include <vector>

#include "platform/public/WinTypes.h"

namespace platform_internal {

class UpdateRegion {
public:
    bool IsEmpty() const { return m_rects.empty(); }
    void Clear() { m_rects.clear(); }
    // The region made r alone (nothing when r is empty).
    void Reset(const RECT& r)
    {
        m_rects.clear();
        if (r.right > r.left && r.bottom > r.top)
            m_rects.push_back(r);
    }
    void Add(const RECT& r)
    {
        // Mostly the whole client area again, held already.
        if (m_rects.size() == 1) {
            const RECT& h = m_rects.front();
            if (h.left <= r.left && h.top <= r.top && h.right >= r.right && h.bottom >= r.bottom)
                return;
        }
        AddInPieces(r);
    }
    // Out of line, the work on pieces: the callers that paint every cell
    // keep small frames for the common case of one rectangle.
    [[gnu::noinline]] void Subtract(const RECT& r);
    // The smallest rectangle holding the whole region ({0,0,0,0} when empty).
    RECT Bounds() const;
    // True when the region holds all of r.
    bool Covers(const RECT& r) const
    {
        // Mostly one rectangle, the whole client area.
        if (m_rects.size() == 1) {
            const RECT& h = m_rects.front();
            if (h.left <= r.left && h.top <= r.top && h.right >= r.right && h.bottom >= r.bottom)
                return true;
        }
        return CoversInPieces(r);
    }
    const std::vector<RECT>& Rects() const { return m_rects; }

private:
    [[gnu::noinline]] void AddInPieces(const RECT& r);
    [[gnu::noinline]] bool CoversInPieces(const RECT& r) const;
    std::vector<RECT> m_rects;
};

}  // namespace platform_internal
