// The view's rules as a user can state them, for the models of the random
// tests to predict the window with: where a cell's byte lies in the file,
// whether it is inside it, and where each of the six navigation keys takes
// the view. Written from those rules, in numbers only, apart from the
// program's own arithmetic.
#pragma once

#include <cstdint>

#include "platform/public/WinTypes.h"

namespace view_rules {

// Column c of row r shows the byte 16 * r + c bytes after the view offset.
inline std::uint64_t CellOffset(std::uint64_t viewOffset, int column, int row)
{
    return viewOffset + std::uint64_t(row) * 16 + std::uint64_t(column);
}

inline bool InsideFile(std::uint64_t offset, std::uint64_t length) { return offset < length; }

struct KeyOutcome {
    bool navigation = false;  // one of the six keys: the window keeps it from the cell
    bool redraw = false;      // the page is read again and every cell rebuilt
    std::uint64_t offset = 0; // the view offset afterwards
};

// Page Up and Up step back by a page less a row or by a row and stop at the
// start; Page Down and Down step forward in full, and only while the page
// shown does not yet reach the end of the file; Home goes to the start and
// End to the page whose last cell is the file's last byte (the start, for a
// file of a page or less), and those two redraw even when the view stays.
// A key that does not move the view redraws nothing.
inline KeyOutcome AfterKey(UINT vk, std::uint64_t offset, std::uint64_t length)
{
    const std::uint64_t page = 20 * 16;
    const std::uint64_t pageStep = 19 * 16;
    const std::uint64_t rowStep = 16;
    // The page reaches the end when the bytes left from its start fit in it.
    const std::uint64_t left = length > offset ? length - offset : 0;
    const bool reachesEnd = left <= page;
    auto back = [&](std::uint64_t step) {
        return offset == 0 ? KeyOutcome{true, false, 0} : KeyOutcome{true, true, step >= offset ? 0 : offset - step};
    };
    auto forward = [&](std::uint64_t step) {
        return reachesEnd ? KeyOutcome{true, false, offset} : KeyOutcome{true, true, offset + step};
    };
    switch (vk) {
    case VK_PRIOR: return back(pageStep);
    case VK_UP: return back(rowStep);
    case VK_NEXT: return forward(pageStep);
    case VK_DOWN: return forward(rowStep);
    case VK_HOME: return KeyOutcome{true, true, 0};
    case VK_END: return KeyOutcome{true, true, length > page ? length - page : 0};
    default: return KeyOutcome{false, false, offset};
    }
}

}  // namespace view_rules
