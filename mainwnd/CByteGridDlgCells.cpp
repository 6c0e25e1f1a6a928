// Filling the cells from the view state: row addresses, hex and character
// cells, the percent and encoding labels. Nothing here writes the file.
#include <algorithm>
#include <array>

#include "mainwnd/CByteGridDlg.h"
#include "platform/public/CMenu.h"
#include "platform/public/CodePage.h"
#include "res/ResourceIds.h"
#include "view/CScopeGuard.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// "%02X" of every byte value, made once: each page sets 320 of them.
const char* HexText(unsigned char byte)
{
    static const auto texts = [] {
        std::array<std::array<char, 3>, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = {kHexDigits[b >> 4], kHexDigits[b & 15], '\0'};
        return t;
    }();
    return texts[byte].data();
}

// "0x%08llX": at 4 GiB and beyond the address shows all its digits, more
// than eight.
CString AddressText(ULONGLONG offset)
{
    char text[2 + 16];
    int first = int(sizeof text);
    do {
        text[--first] = kHexDigits[offset & 15];
        offset >>= 4;
    } while (offset != 0 || first > int(sizeof text) - 8);
    text[--first] = 'x';
    text[--first] = '0';
    return CString(text + first, int(sizeof text) - first);
}

// Only a change of state costs an enable message and a repaint.
void EnableIfDifferent(CWnd& cell, bool enabled)
{
    if (enabled != (cell.IsWindowEnabled() != FALSE))
        cell.EnableWindow(enabled ? TRUE : FALSE);
}

}  // namespace

int CByteGridDlg::RefreshView()
{
    // Another program may have cut the file short: the page then starts
    // inside it, and the cells past its new end are disabled below. A
    // failing check or read leaves every cell as it was.
    NoteFindings(CheckFileOnDisk(), FOUND_BY_REFRESH);
    // The offset moves back with the page or not at all: the screen must
    // show the offset that typed bytes go to.
    const ULONGLONG shownOffset = m_viewOffset;
    KeepOffsetInsideFile();
    {
        const CScopeGuard stayShown(GUARD_ON_THROW, [&] { m_viewOffset = shownOffset; });
        ReadPage();
    }
    UpdateRowLabels();
    UpdateCharCells();
    UpdateHexCells();
    UpdatePercent();
    TellFindings();
    return 0;
}

int CByteGridDlg::UpdateRowLabels()
{
    ULONGLONG offset = m_viewOffset;
    for (int r = 0; r < GRID_ROWS; ++r) {
        m_rowLabels[r].SetText(AddressText(offset));
        offset += ROW_STEP;
    }
    return 0;
}

int CByteGridDlg::UpdateHexCells()
{
    // Setting an edit's text raises EN_CHANGE as typing does; with the
    // reports off, a refresh can never write into the file.
    for (int r = 0; r < GRID_ROWS; ++r)
        for (int c = 0; c < GRID_COLS; ++c)
            m_hexEdits[c][r].EnableNotify(FALSE);

    ULONGLONG offset = m_viewOffset;
    for (int r = 0; r < GRID_ROWS; ++r) {
        for (int c = 0; c < GRID_COLS; ++c, ++offset) {
            CCellEdit& cell = m_hexEdits[c][r];
            cell.SetWindowText(HexText(m_page[PageIndex(c, r)]));
            EnableIfDifferent(cell, IsInsideFile(offset));
            cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
        }
    }

    for (int r = 0; r < GRID_ROWS; ++r)
        for (int c = 0; c < GRID_COLS; ++c)
            m_hexEdits[c][r].EnableNotify(TRUE);
    return 0;
}

int CByteGridDlg::UpdateCharCells()
{
    CString text;
    ULONGLONG offset = m_viewOffset;
    for (int r = 0; r < GRID_ROWS; ++r) {
        for (int c = 0; c < GRID_COLS; ++c, ++offset) {
            CCellLabel& cell = m_charLabels[c][r];
            // Every byte is its own one-character text, a zero byte included.
            text = CString(char(m_page[PageIndex(c, r)]), 1);
            if (m_encoding == 1) {
                const int length = text.GetLength();
                LPTSTR buffer = text.GetBuffer(length);
                OemToCharA(buffer, buffer);
                // The length is kept: a character 0 must not end the text.
                text.ReleaseBuffer(length);
            }
            const bool inside = IsInsideFile(offset);
            if (!inside)
                text = "";
            EnableIfDifferent(cell, inside);
            cell.SetText(text);
        }
    }
    return 0;
}

int CByteGridDlg::UpdatePercent()
{
    CString text;
    if (!m_isOpen) {
        text = "";
    } else if (m_fileLength <= ULONGLONG(PAGE_SIZE)) {
        text.Format("%d%%", 0);
    } else {
        // The view may stand past the span after Page Down; that is 100%.
        const ULONGLONG span = m_fileLength - PAGE_SIZE;
        const ULONGLONG position = std::min(m_viewOffset, span);
        const int percent = int(double(position) * 100.0 / double(span));
        text.Format("%d%%", percent);
    }
    m_percentLabel.SetText(text);
    return 0;
}

int CByteGridDlg::SetEncoding(int encoding)
{
    CMenu* menu = GetMenu();
    if (menu == nullptr)
        return 1;

    menu->CheckMenuItem(ID_ENCODING_WIN, MF_BYCOMMAND | MF_UNCHECKED);
    menu->CheckMenuItem(ID_ENCODING_DOS, MF_BYCOMMAND | MF_UNCHECKED);
    const char* name;
    if (encoding == 1) {
        menu->CheckMenuItem(ID_ENCODING_DOS, MF_BYCOMMAND | MF_CHECKED);
        name = "Dos";
    } else {
        name = "Win";
        menu->CheckMenuItem(ID_ENCODING_WIN, MF_BYCOMMAND | MF_CHECKED);
        encoding = 0;
    }
    m_encoding = encoding;
    m_encodingLabel.SetText(CString("Кодировка: ") + name);
    UpdateCharCells();
    return 0;
}
