#include "platform/window/UpdateRegion.h"

#include <algorithm>

#include "platform/base/Base.h"

namespace platform_internal {

namespace {

// Beyond this many pieces the region is kept as its bounding rectangle:
// painting a little more than asked is harmless, an endless list is not.
constexpr std::size_t kMaxRects = 8;

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT BoundsOf(const std::vector<RECT>& rects)
{
    RECT b = rects.front();
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

}  // namespace

void UpdateRegion::Spread()
{
    if (m_count <= 1) {
        m_more.clear();
        if (m_count == 1)
            m_more.push_back(m_one);
    }
    VARNEL_ASSERT(m_more.size() == m_count);
}

void UpdateRegion::Gather()
{
    if (m_more.size() > kMaxRects) {
        const RECT all = BoundsOf(m_more);
        m_more.clear();
        m_more.push_back(all);
    }
    m_count = unsigned(m_more.size());
    if (m_count == 1)
        m_one = m_more.front();
    VARNEL_ASSERT(m_count <= kMaxRects);
}

void UpdateRegion::AddInPieces(const RECT& r)
{
    if (IsEmptyRect(r))
        return;
    if (m_count == 0) {
        Reset(r);
        return;
    }
    for (const RECT& have : Rects())
        if (Holds(have, r))
            return;
    Spread();
    m_more.erase(std::remove_if(m_more.begin(), m_more.end(), [&](const RECT& have) { return Holds(r, have); }),
                 m_more.end());
    m_more.push_back(r);
    Gather();
}

void UpdateRegion::Subtract(const RECT& v)
{
    if (IsEmptyRect(v) || m_count == 0)
        return;
    Spread();
    // At most four pieces of each rectangle lie outside v: above, below,
    // and left and right of it in the band between.
    const std::size_t count = m_more.size();
    for (std::size_t i = 0; i < count; ++i) {
        const RECT u = m_more[i];
        if (v.right <= u.left || v.left >= u.right || v.bottom <= u.top || v.top >= u.bottom) {
            m_more.push_back(u);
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
                m_more.push_back(p);
    }
    m_more.erase(m_more.begin(), m_more.begin() + std::ptrdiff_t(count));
    Gather();
}

RECT UpdateRegion::Bounds() const
{
    if (m_count == 0)
        return RECT{0, 0, 0, 0};
    if (m_count == 1)
        return m_one;
    return BoundsOf(m_more);
}

bool UpdateRegion::CoversInPieces(const RECT& r) const
{
    if (IsEmptyRect(r))
        return true;
    for (const RECT& have : Rects())
        if (Holds(have, r))
            return true;
    // Pieces that only together cover r: take r apart by each of them.
    UpdateRegion rest;
    rest.Reset(r);
    for (const RECT& have : Rects()) {
        rest.Subtract(have);
        if (rest.IsEmpty())
            return true;
    }
    return rest.IsEmpty();
}

}  // namespace platform_internal
