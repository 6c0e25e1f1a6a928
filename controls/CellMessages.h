// The messages with which the cells report to their parent. WPARAM packs
// the cell as column << 16 | row (low 16 bits of the row); LPARAM is 0.
#pragma once

#include "platform/public/WinTypes.h"

constexpr UINT WM_CELL_EDIT_HOVER = WM_USER + 1;    // 1025
constexpr UINT WM_CELL_LABEL_CLICK = WM_USER + 2;   // 1026
constexpr UINT WM_CELL_LABEL_HOVER = WM_USER + 3;   // 1027
constexpr UINT WM_CELL_EDIT_CHANGED = WM_USER + 6;  // 1030

constexpr WPARAM PackCell(int column, int row)
{
    return WPARAM((std::uint32_t(column) << 16) | (std::uint32_t(row) & 0xFFFF));
}
constexpr int CellColumn(WPARAM packed) { return int((packed >> 16) & 0xFFFF); }
constexpr int CellRow(WPARAM packed) { return int(packed & 0xFFFF); }
