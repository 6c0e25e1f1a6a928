// The state of the view: the open file, its length, the offset of the
// page and the page itself, with file access and navigation. No window.
#pragma once

#include "platform/public/CFile.h"
#include "platform/public/CFileException.h"
#include "platform/public/CString.h"
#include "view/Grid.h"

class CViewState {
public:
    CViewState();
    virtual ~CViewState() = default;

    // Opens m_path for reading and writing (never creating it, others may
    // read but not write) and measures m_fileLength. Does not set
    // m_isOpen. On failure *error describes it and nothing has changed.
    [[nodiscard]] BOOL OpenForEditing(CFileException* error);

    // Zeroes the page, then reads it at m_viewOffset while a file is open.
    // 1 when no file is open (nothing read), else 0.
    int ReadPage();

    // The file offset of a cell, in unsigned 64-bit arithmetic.
    ULONGLONG CellOffset(int column, int row) const;
    bool IsInsideFile(ULONGLONG offset) const { return offset < m_fileLength; }

    // Writes one byte into the file at the cell's offset at once; the page
    // and the length stay as they are.
    void WriteCellByte(int column, int row, BYTE value);

    // Closes the file and returns to the empty state.
    void CloseState();

    // Moves the page for one of the six navigation keys. TRUE when the key
    // is Page Up, Page Down, End, Home, Up or Down, whether or not the view
    // moved; *refreshDue tells whether the page must be redrawn.
    BOOL HandleNavKey(WPARAM key, LPARAM lParam, BOOL* refreshDue);

    BYTE m_page[PAGE_SIZE];
    CFile m_file;
    BOOL m_isOpen;
    CString m_path;
    ULONGLONG m_fileLength;
    ULONGLONG m_viewOffset;
};
