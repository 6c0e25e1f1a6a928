// The shape of a page: 20 rows of 16 bytes.
#pragma once

constexpr int GRID_COLS = 16;
constexpr int GRID_ROWS = 20;
constexpr int PAGE_SIZE = GRID_COLS * GRID_ROWS;      // 320 bytes
constexpr int PAGE_STEP = (GRID_ROWS - 1) * GRID_COLS; // 304 bytes: pages overlap by a row
constexpr int ROW_STEP = GRID_COLS;                   // 16 bytes

// The page byte of a cell: pages are row-major.
constexpr int PageIndex(int column, int row) { return row * GRID_COLS + column; }
