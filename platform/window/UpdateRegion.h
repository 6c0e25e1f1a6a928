// Layer-internal: the part of a window's client area that waits to be
// painted, as a short list of rectangles (they may overlap). Two far-apart
// invalidations stay two rectangles, and validating a part removes just
// that part. One rectangle, by far the most common region, is held in the
// object itself: invalidating a cell writes four numbers and allocates
// nothing; more pieces go to a list that keeps its capacity.
#pragma once

#include <vector>

#include "platform/public/WinTypes.h"

namespace platform_internal {

class UpdateRegion {
public:
    bool IsEmpty() const { return m_count == 0; }
    void Clear() { m_count = 0; }
    // The region made r alone (nothing when r is empty).
    void Reset(const RECT& r)
    {
        m_one = r;
        m_count = (r.right > r.left && r.bottom > r.top) ? 1 : 0;
    }
    void Add(const RECT& r)
    {
        // Mostly the whole client area again, held already.
        if (m_count == 1 && Holds(m_one, r))
            return;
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
        if (m_count == 1 && Holds(m_one, r))
            return true;
        return CoversInPieces(r);
    }
    // The pieces, to walk with a range for.
    struct Pieces {
        const RECT* first;
        const RECT* last;
        const RECT* begin() const { return first; }
        const RECT* end() const { return last; }
    };
    Pieces Rects() const
    {
        const RECT* p = m_count > 1 ? m_more.data() : &m_one;
        return Pieces{p, p + m_count};
    }

private:
    // Whether h holds all of r.
    static bool Holds(const RECT& h, const RECT& r)
    {
        return h.left <= r.left && h.top <= r.top && h.right >= r.right && h.bottom >= r.bottom;
    }
    // The pieces as a list to work on, and back.
    void Spread();
    void Gather();
    [[gnu::noinline]] void AddInPieces(const RECT& r);
    [[gnu::noinline]] bool CoversInPieces(const RECT& r) const;
    RECT m_one{};               // the region while m_count is 1
    unsigned m_count = 0;       // pieces; above 1 they are m_more
    std::vector<RECT> m_more;   // the pieces while there are more than one
};

}  // namespace platform_internal
