#include "platform/window/UpdateRegion.h"

#include <algorithm>

namespace platform_internal {

namespace {

// Beyond this many pieces the region is kept as its bounding rectangle:
// painting a little more than asked is harmless, an endless list is not.
constexpr std::size_t kMaxRects = 8;

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Contains(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

void UpdateRegion::AddInPieces(const RECT& r)
{
    if (IsEmptyRect(r))
        return;
    if (m_rects.empty()) {
        m_rects.push_back(r);
        return;
    }
    for (const RECT& have : m_rects)
        if (Contains(have, r))
            return;
    m_rects.erase(std::remove_if(m_rects.begin(), m_rects.end(), [&](const RECT& have) { return Contains(r, have); }),
                  m_rects.end());
    m_rects.push_back(r);
    if (m_rects.size() > kMaxRects) {
        const RECT all = Bounds();
        m_rects.clear();
        m_rects.push_back(all);
    }
}

void UpdateRegion::Subtract(const RECT& v)
{
    if (IsEmptyRect(v) || m_rects.empty())
        return;
    // At most four pieces of each rectangle lie outside v: above, below,
    // and left and right of it in the band between.
    const std::size_t count = m_rects.size();
    for (std::size_t i = 0; i < count; ++i) {
        const RECT u = m_rects[i];
        if (v.right <= u.left || v.left >= u.right || v.bottom <= u.top || v.top >= u.bottom) {
            m_rects.push_back(u);
            continue;
        }
        const LONG top = std::max(u.top, v.top), bottom = std::min(u.bottom, v.bottom);
        const RECT pieces[] = {
            {u.left, u.top, u.right, top},
            {u.left, bottom, u.right, u.bottom},
            {u.left, top, std::max(u.left, v.left), bottom},
            {std::min(u.right, v.right), top, u.right, bottom},
        };
        for (const RECT& p : pieces)
            if (!IsEmptyRect(p))
                m_rects.push_back(p);
    }
    m_rects.erase(m_rects.begin(), m_rects.begin() + std::ptrdiff_t(count));
    if (m_rects.size() > kMaxRects) {
        const RECT all = Bounds();
        m_rects.clear();
        m_rects.push_back(all);
    }
}

RECT UpdateRegion::Bounds() const
{
    if (m_rects.empty())
        return RECT{0, 0, 0, 0};
    RECT b = m_rects.front();
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool UpdateRegion::CoversInPieces(const RECT& r) const
{
    if (IsEmptyRect(r))
        return true;
    for (const RECT& have : m_rects)
        if (Contains(have, r))
            return true;
    // Pieces that only together cover r: take r apart by each of them.
    UpdateRegion rest;
    rest.m_rects.push_back(r);
    for (const RECT& have : m_rects) {
        rest.Subtract(have);
        if (rest.IsEmpty())
            return true;
    }
    return rest.IsEmpty();
}

}  // namespace platform_internal
