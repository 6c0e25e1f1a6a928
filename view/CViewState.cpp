#include "view/CViewState.h"

#include <cstring>

#include "view/CScopeGuard.h"

CViewState::CViewState() : m_page{}, m_isOpen(FALSE), m_fileLength(0), m_viewOffset(0) {}

BOOL CViewState::OpenForEditing(CFileException* error)
{
    CFileException local;
    CFileException* failure = error ? error : &local;
    // No cause, no system error, no name until the open says otherwise.
    *failure = CFileException(CFileException::none, -1, nullptr);
    if (!m_file.Open(m_path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, failure))
        return FALSE;
    const ULONGLONG previousLength = m_fileLength;
    // m_isOpen is still 0 here, so no close would ever release a file left
    // open now, nor its lock: a failure lets it go before it is passed up.
    const CScopeGuard letGo(GUARD_ON_THROW, [&] {
        m_file.Abort();
        m_fileLength = previousLength;
    });
    m_file.Seek(0, CFile::end);
    m_fileLength = m_file.GetLength();
    m_file.Seek(0, CFile::begin);
    return TRUE;
}

int CViewState::ReadPage()
{
    if (!m_isOpen) {
        std::memset(m_page, 0, sizeof m_page);
        return 1;
    }
    // The page on screen stays the page in m_page until a whole new one
    // has been read.
    BYTE page[PAGE_SIZE] = {};
    m_file.Seek(LONGLONG(m_viewOffset), CFile::begin);
    // A short read at the end of the file leaves the zeros in place.
    m_file.Read(page, PAGE_SIZE);
    std::memcpy(m_page, page, sizeof m_page);
    return 0;
}

int CViewState::CheckFileOnDisk()
{
    if (!m_isOpen)
        return FILE_SAME;
    const CFile::DiskState disk = m_file.GetDiskState();
    int found = disk.m_atPath ? FILE_SAME : FILE_GONE;
    if (disk.m_length < m_fileLength) {
        m_fileLength = disk.m_length;
        found |= FILE_CUT_SHORT;
    }
    return found;
}

BOOL CViewState::KeepOffsetInsideFile()
{
    const bool past = m_fileLength == 0 ? m_viewOffset != 0 : m_viewOffset >= m_fileLength;
    if (!past)
        return FALSE;
    m_viewOffset = m_fileLength > ULONGLONG(PAGE_SIZE) ? m_fileLength - PAGE_SIZE : 0;
    return TRUE;
}

int CViewState::ReadCellByte(int column, int row)
{
    const ULONGLONG offset = CellOffset(column, row);
    if (!m_isOpen || !IsInsideFile(offset))
        return -1;
    try {
        BYTE value = 0;
        m_file.Seek(LONGLONG(offset), CFile::begin);
        return m_file.Read(&value, 1) == 1 ? value : -1;
    } catch (const CFileException&) {
        return -1;
    }
}

ULONGLONG CViewState::CellOffset(int column, int row) const
{
    return m_viewOffset + ULONGLONG(row) * GRID_COLS + ULONGLONG(column);
}

int CViewState::WriteCellByte(int column, int row, BYTE value, int* found)
{
    if (found)
        *found = FILE_SAME;
    const ULONGLONG offset = CellOffset(column, row);
    // Writes only replace bytes: a cell past the end never grows the file.
    if (!m_isOpen || !IsInsideFile(offset))
        return 1;
    const int disk = CheckFileOnDisk();
    if (found)
        *found = disk;
    if ((disk & FILE_GONE) || !IsInsideFile(offset))
        return 1;
    m_file.Seek(LONGLONG(offset), CFile::begin);
    m_file.Write(&value, 1);
    return 0;
}

void CViewState::CloseState()
{
    // The descriptor is gone even when close reports an error, so the state
    // must say that no file is open.
    const CScopeGuard empty(GUARD_ALWAYS, [this] { EmptyState(); });
    {
        // A write-back failure that the system reports only now must reach
        // the user; the file is let go all the same.
        const CScopeGuard letGo(GUARD_ON_THROW, [this] { m_file.Abort(); });
        m_file.Flush();
    }
    m_file.Close();
}

void CViewState::AbortState()
{
    m_file.Abort();
    EmptyState();
}

void CViewState::EmptyState()
{
    m_isOpen = FALSE;
    m_fileLength = 0;
    m_viewOffset = 0;
}

BOOL CViewState::HandleNavKey(WPARAM key, LPARAM, BOOL* refreshDue)
{
    const ULONGLONG length = m_fileLength;
    const ULONGLONG offset = m_viewOffset;
    // o + 320 >= L, written so that it cannot wrap.
    const bool pageReachesEnd = length <= ULONGLONG(PAGE_SIZE) || offset >= length - PAGE_SIZE;
    bool refresh = false;
    BOOL result = TRUE;

    switch (key) {
    case VK_PRIOR:
        if (offset != 0) {
            m_viewOffset = offset <= ULONGLONG(PAGE_STEP) ? 0 : offset - PAGE_STEP;
            refresh = true;
        }
        break;
    case VK_NEXT:
        if (!pageReachesEnd) {
            m_viewOffset = offset + PAGE_STEP;
            refresh = true;
        }
        break;
    case VK_END:
        m_viewOffset = length > ULONGLONG(PAGE_SIZE) ? length - PAGE_SIZE : 0;
        refresh = true;
        break;
    case VK_HOME:
        m_viewOffset = 0;
        refresh = true;
        break;
    case VK_UP:
        if (offset != 0) {
            m_viewOffset = offset <= ULONGLONG(ROW_STEP) ? 0 : offset - ROW_STEP;
            refresh = true;
        }
        break;
    case VK_DOWN:
        if (!pageReachesEnd) {
            m_viewOffset = offset + ROW_STEP;
            refresh = true;
        }
        break;
    default:
        result = FALSE;
        break;
    }
    if (refreshDue)
        *refreshDue = refresh ? TRUE : FALSE;
    return result;
}
