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

    // Reads the page at m_viewOffset while a file is open, zeros past the
    // end; all zeros when none is. 1 when no file is open (nothing read),
    // else 0. A read that fails leaves m_page as it was.
    int ReadPage();

    // What CheckFileOnDisk finds, as bits.
    enum DiskFinding { FILE_SAME = 0, FILE_CUT_SHORT = 1, FILE_GONE = 2 };
    // Compares the open file with what the view believes. Another program
    // may cut it short (then m_fileLength is lowered to the real length,
    // and FILE_CUT_SHORT says it was lowered now), delete it or put another
    // file under its name (FILE_GONE, each time). A file that grew keeps
    // its measured length. Throws when the system cannot tell.
    int CheckFileOnDisk();
    // Moves a view offset that stands at or past the end back to where End
    // puts it; TRUE when it moved. Only a refresh may do this, since the
    // screen must show the offset that writes go to.
    BOOL KeepOffsetInsideFile();
    // The byte now in the file at a cell, or -1 when there is none or it
    // cannot be read. Never throws.
    int ReadCellByte(int column, int row);

    // The file offset of a cell, in unsigned 64-bit arithmetic.
    ULONGLONG CellOffset(int column, int row) const;
    bool IsInsideFile(ULONGLONG offset) const { return offset < m_fileLength; }

    // Writes one byte into the file at the cell's offset at once; the page
    // stays as it is. The file is checked first (CheckFileOnDisk, its bits
    // in *found): nothing is written at or past its real end, nor into a
    // file deleted or replaced, so a write never changes the length and
    // never goes where it would be lost. 0 when written, 1 when refused.
    int WriteCellByte(int column, int row, BYTE value, int* found = nullptr);

    // Waits until the file's bytes are on the disk, closes it and returns
    // to the empty state. A failure of either is thrown after the state is
    // empty.
    void CloseState();
    // Lets the file go without waiting or reporting, and returns to the
    // empty state: for a file that was opened but never shown.
    void AbortState();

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

private:
    // No file open, its length 0 and the view at its start; the page is
    // left as it is until the next read.
    void EmptyState();
};
