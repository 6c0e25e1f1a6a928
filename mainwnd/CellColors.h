// The colours of the grid's labels. COLORREF is 0x00BBGGRR.
#pragma once

#include "platform/public/WinTypes.h"

// Unselected row labels, column headers and character cells: a pale yellow.
constexpr COLORREF CELL_BK_NORMAL = 0xFFFFE6;
constexpr COLORREF CELL_TEXT_NORMAL = 0x000000;
// The highlighted cell: white on black.
constexpr COLORREF CELL_BK_SELECTED = 0x000000;
constexpr COLORREF CELL_TEXT_SELECTED = 0xFFFFFF;
