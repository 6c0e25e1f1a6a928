// Where the grid's windows stand, in the dialog's client pixels, measured
// from the grid origin (the top-left corner of the hidden grid frame).
// Plain arithmetic, so the layout can be checked with numbers alone.
#pragma once

#include "platform/public/WinTypes.h"
#include "view/Grid.h"

constexpr int CELL_HEIGHT = 16;
constexpr int ROW_PITCH = 17;  // a 1-pixel gap between rows
constexpr int FIRST_ROW_TOP = 21;  // row 0 starts 5 pixels below the headers
constexpr int ROW_LABEL_WIDTH = 80;
constexpr int HEX_CELL_LEFT = 85;  // 5 pixels right of the row labels
constexpr int HEX_CELL_PITCH = 23;
constexpr int HEX_CELL_WIDTH = 21;
constexpr int CHAR_CELL_LEFT = 461;  // 10 pixels right of hex column 15
constexpr int CHAR_CELL_PITCH = 13;
constexpr int CHAR_CELL_WIDTH = 12;
constexpr int ENCODING_LABEL_WIDTH = 100;
// The window's outer right and bottom edges, in client pixels from the
// origin: 10 pixels right of character column 15, 11 below row 19.
constexpr int OUTER_RIGHT = 678;
constexpr int OUTER_BOTTOM = 371;
// The height of the client point used when the width is fitted: the
// bottom edge of row 19.
constexpr int WIDTH_PROBE_Y = FIRST_ROW_TOP + (GRID_ROWS - 1) * ROW_PITCH + CELL_HEIGHT;

constexpr DWORD LABEL_STYLE = WS_CHILD | WS_VISIBLE;                            // 0x50000000
constexpr DWORD FRAMED_LABEL_STYLE = WS_CHILD | WS_VISIBLE | WS_BORDER;         // 0x50800000
constexpr DWORD HEX_CELL_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_CENTER; // 0x50010001
constexpr int HEX_CELL_MAX_CHARS = 2;

// A rectangle from left, top, width and height; right and bottom exclusive.
constexpr RECT LayoutRect(LONG left, LONG top, LONG width, LONG height)
{
    return RECT{left, top, left + width, top + height};
}

constexpr RECT PercentLabelRect(POINT origin)
{
    return LayoutRect(origin.x, origin.y, ROW_LABEL_WIDTH, CELL_HEIGHT);
}

constexpr RECT RowLabelRect(POINT origin, int row)
{
    return LayoutRect(origin.x, origin.y + FIRST_ROW_TOP + ROW_PITCH * row, ROW_LABEL_WIDTH,
                      CELL_HEIGHT);
}

constexpr RECT ColumnHeaderRect(POINT origin, int column)
{
    return LayoutRect(origin.x + HEX_CELL_LEFT + HEX_CELL_PITCH * column, origin.y, HEX_CELL_WIDTH, CELL_HEIGHT);
}

constexpr RECT HexCellRect(POINT origin, int column, int row)
{
    return LayoutRect(origin.x + HEX_CELL_LEFT + HEX_CELL_PITCH * column,
                      origin.y + FIRST_ROW_TOP + ROW_PITCH * row, HEX_CELL_WIDTH, CELL_HEIGHT);
}

constexpr RECT CharCellRect(POINT origin, int column, int row)
{
    return LayoutRect(origin.x + CHAR_CELL_LEFT + CHAR_CELL_PITCH * column,
                      origin.y + FIRST_ROW_TOP + ROW_PITCH * row, CHAR_CELL_WIDTH, CELL_HEIGHT);
}

constexpr RECT EncodingLabelRect(POINT origin)
{
    return LayoutRect(origin.x + CHAR_CELL_LEFT, origin.y, ENCODING_LABEL_WIDTH, CELL_HEIGHT);
}

// The client points whose screen positions the two resizes of the window
// take as its new outer bottom and outer right edges.
constexpr POINT HeightProbe(POINT origin) { return POINT{origin.x, origin.y + OUTER_BOTTOM}; }
constexpr POINT WidthProbe(POINT origin)
{
    return POINT{origin.x + OUTER_RIGHT, origin.y + WIDTH_PROBE_Y};
}
