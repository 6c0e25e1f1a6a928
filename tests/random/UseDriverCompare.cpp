// The comparison of the real window and files with the model, after each
// step: the first difference found, in words.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "UseDriver.h"
#include "mainwnd/CellColors.h"
#include "platform/public/CMenu.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"

namespace pt = platform_testing;

namespace random_use {

namespace {

// Asks the window for its text, the way the caption and the hex cells are read; the labels are
// compared through their m_text instead.
std::string Text(const CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text.str();
}

std::string Hex(std::uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return buf;
}

std::string At(int column, int row)
{
    return " at " + std::to_string(column) + "," + std::to_string(row);
}

// Goes from existence to length to contents, so the bytes are read only once the size is known to
// match. A file the model counts as removed must stay away: finding it again is a difference too.
std::string CompareFile(const FileModel& f)
{
    struct stat st {};
    if (::stat(f.path.c_str(), &st) != 0)
        return f.exists ? f.path + " is gone" : "";
    if (!f.exists)
        return f.path + " is there again";
    if (std::uint64_t(st.st_size) != f.length)
        return f.path + " is " + std::to_string(st.st_size) + " bytes long, expected " + std::to_string(f.length);
    const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot read " + f.path;
    std::string error;
    std::vector<std::uint8_t> buf;
    // Only the stored extents of a sparse file can hold anything but zeros.
    auto compareRange = [&](std::uint64_t from, std::uint64_t to) {
        // The range must lie within the file, or the read comes up short and is reported. An empty
        // file passes: from and to are both 0, pread returns 0 and the loop does not run.
        buf.resize(std::size_t(to - from));
        if (::pread(fd, buf.data(), buf.size(), off_t(from)) != ssize_t(buf.size())) {
            error = "short read of " + f.path;
            return;
        }
        for (std::uint64_t o = from; o < to && error.empty(); ++o)
            if (buf[std::size_t(o - from)] != f.ByteAt(o))
                error = f.path + " holds " + Hex(buf[std::size_t(o - from)]) + " at " + Hex(o) + ", expected " +
                        Hex(f.ByteAt(o));
    };
    // Up to 1 MiB the file is read in one piece. The choice goes by the present length, so the
    // large file is read this way too once it has been cut short enough.
    if (f.length <= (1u << 20)) {
        compareRange(0, f.length);
    } else {
        off_t data = 0;
        // SEEK_DATA finds the next stored extent at or after data, and SEEK_HOLE its end; the end
        // of the file counts as a hole. After the last extent SEEK_DATA fails with -1 and the walk
        // ends. This catches bytes that were written where the model expects zeros.
        while (error.empty() && (data = ::lseek(fd, data, SEEK_DATA)) >= 0) {
            const off_t hole = ::lseek(fd, data, SEEK_HOLE);
            compareRange(std::uint64_t(data), std::uint64_t(hole));
            data = hole;
        }
        // The walk skips holes, so a byte the model holds but the disk never received would go
        // unnoticed there. Reading each modelled offset on its own finds it, as a zero in place of
        // the expected value.
        for (const auto& [o, b] : f.bytes) {
            if (!error.empty())
                break;
            compareRange(o, o + 1);
        }
    }
    ::close(fd);
    return error;
}

}  // namespace

// Expects the step to have been performed and applied to the model already. Menu, faults and boxes
// come first, as they tell what happened during the step; the state it left behind follows.
std::string SessionDriver::Compare() const
{
    const SessionModel& m = *m_model;
    if (m_menuRefused)
        return "the menu item was not in the state expected";
    // Both numbers are totals since the session began, so a fault that should have fired but did
    // not shows here, as does one too many.
    if (m_faultsFired != m.counts.faults)
        return std::to_string(m_faultsFired) + " injected faults fired, expected " + std::to_string(m.counts.faults);
    // Order and number count as well as content: two expected boxes shown the other way round are
    // a difference.
    if (m_boxes != m.boxes) {
        std::string s = "boxes shown:";
        for (const Box& b : m_boxes)
            s += " [" + b.caption + ": " + b.text + "]";
        s += "; expected:";
        for (const Box& b : m.boxes)
            s += " [" + b.caption + ": " + b.text + "]";
        return s;
    }
    // The checks run in this order and the first difference ends them, so a wrong view offset is
    // reported as such and not as the many wrong cells that follow from it.
    for (const auto& check : {&SessionDriver::CompareWindow, &SessionDriver::CompareCells,
                              &SessionDriver::CompareHighlight, &SessionDriver::CompareFiles}) {
        std::string error = (this->*check)();
        if (!error.empty())
            return error;
    }
    return "";
}

std::string SessionDriver::CompareWindow() const
{
    const SessionModel& m = *m_model;
    if (bool(m_dlg.m_isOpen) != m.isOpen)
        return m.isOpen ? "no file is open" : "a file is open";
    if (m_dlg.m_viewOffset != m.offset)
        return "view offset " + Hex(m_dlg.m_viewOffset) + ", expected " + Hex(m.offset);
    if (m_dlg.m_fileLength != m.length)
        return "file length " + std::to_string(m_dlg.m_fileLength) + ", expected " + std::to_string(m.length);
    if (Text(m_dlg) != m.Caption())
        return "caption \"" + Text(m_dlg) + "\", expected \"" + m.Caption() + "\"";
    CMenu* menu = m_dlg.GetMenu();
    if (!menu)
        return "the window has no menu";
    const bool closeGrayed = (menu->GetMenuState(ID_FILE_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
    // Grayed has to be the opposite of open, so equal values are the error.
    if (closeGrayed == m.isOpen)
        return m.isOpen ? "Close is grayed" : "Close is enabled";
    // Both items are looked at, so two marks or none fail as well as the wrong one. With encoding
    // 1, Win must be unchecked and Dos checked. The casts are there because the helper is given a
    // pointer to a non-const window.
    if (pt::IsMenuItemChecked(const_cast<CByteGridDlg*>(&m_dlg), ID_ENCODING_WIN) != (m.encoding == 0) ||
        pt::IsMenuItemChecked(const_cast<CByteGridDlg*>(&m_dlg), ID_ENCODING_DOS) != (m.encoding == 1))
        return "the encoding's check marks are wrong";
    const std::string encoding = std::string("Кодировка: ") + (m.encoding == 1 ? "Dos" : "Win");
    if (m_dlg.m_encodingLabel.m_text.str() != encoding)
        return "encoding label \"" + m_dlg.m_encodingLabel.m_text.str() + "\"";
    if (m_dlg.m_percentLabel.m_text.str() != m.percent)
        return "percent \"" + m_dlg.m_percentLabel.m_text.str() + "\", expected \"" + m.percent + "\"";
    // The screen shows the page at the offset that typed bytes go to.
    char text[32];
    for (int r = 0; r < GRID_ROWS; ++r) {
        // Eight digits are a minimum, not a limit: offset 0 reads 0x00000000, while 4 GiB takes
        // nine digits and reads 0x100000000. Each row starts GRID_COLS bytes after the one above.
        std::snprintf(text, sizeof text, "0x%08llX",
                      static_cast<unsigned long long>(m.offset + std::uint64_t(r) * GRID_COLS));
        if (m_dlg.m_rowLabels[r].m_text.str() != text)
            return "row label " + std::to_string(r) + " reads " + m_dlg.m_rowLabels[r].m_text.str();
    }
    return "";
}

std::string SessionDriver::CompareCells() const
{
    const SessionModel& m = *m_model;
    // The arrays are indexed column first, then row, in the window and in the model alike; the
    // positions in the messages follow the same order.
    for (int c = 0; c < GRID_COLS; ++c) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            const CCellEdit& hex = m_dlg.m_hexEdits[c][r];
            const EditCell& want = m.cells[c][r];
            if (Text(hex) != want.text)
                return "hex cell" + At(c, r) + " reads \"" + Text(hex) + "\", expected \"" + want.text + "\"";
            if (bool(hex.IsWindowEnabled()) != m.hexEnabled[c][r])
                return std::string("hex cell") + At(c, r) + (m.hexEnabled[c][r] ? " is disabled" : " is enabled");
            const CCellLabel& ch = m_dlg.m_charLabels[c][r];
            if (ch.m_text.str() != m.CharText(c, r))
                return "character cell" + At(c, r) + " reads \"" + ch.m_text.str() + "\", expected \"" +
                       m.CharText(c, r) + "\"";
            if (bool(ch.IsWindowEnabled()) != m.charEnabled[c][r])
                return std::string("character cell") + At(c, r) +
                       (m.charEnabled[c][r] ? " is disabled" : " is enabled");
        }
    }
    // Focus is compared by object address, so GetFocus has to return the dialog's own member for
    // the cell.
    const CWnd* focus = CWnd::GetFocus();
    if (m.focusCol >= 0) {
        const CCellEdit& cell = m_dlg.m_hexEdits[m.focusCol][m.focusRow];
        if (focus != &cell)
            return "the focus is not on the hex cell" + At(m.focusCol, m.focusRow);
        int start = -1, end = -1;
        cell.GetSel(start, end);
        // Only the focused cell has its selection compared; what the other cells keep does not
        // matter.
        const EditCell& want = m.cells[m.focusCol][m.focusRow];
        if (start != want.Start() || end != want.End())
            return "selection " + std::to_string(start) + ".." + std::to_string(end) + " in the hex cell" +
                   At(m.focusCol, m.focusRow) + ", expected " + std::to_string(want.Start()) + ".." +
                   std::to_string(want.End());
    } else {
        // A negative focusCol means that no hex cell has the focus. It may be on some other window
        // or nowhere, so only the hex cells are ruled out.
        for (int c = 0; c < GRID_COLS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                if (focus == &m_dlg.m_hexEdits[c][r])
                    return "the hex cell" + At(c, r) + " has the focus, expected none";
    }
    return "";
}

std::string SessionDriver::CompareHighlight() const
{
    const SessionModel& m = *m_model;
    if (bool(g_hasSelection) != m.highlight)
        return m.highlight ? "no cell is highlighted" : "a cell is highlighted";
    // Without a highlight the two coordinates carry no meaning and may be left over from an
    // earlier one.
    if (m.highlight && (g_selCol != m.selCol || g_selRow != m.selRow))
        return "the highlight is" + At(g_selCol, g_selRow) + ", expected" + At(m.selCol, m.selRow);
    CWnd* dlg = const_cast<CByteGridDlg*>(&m_dlg);
    // Both the colours the label keeps and what reached the window's image.
    auto check = [&](const CCellLabel& label, bool lit, const std::string& name) -> std::string {
        const COLORREF bk = lit ? CELL_BK_SELECTED : CELL_BK_NORMAL;
        const COLORREF fg = lit ? CELL_TEXT_SELECTED : CELL_TEXT_NORMAL;
        if (label.m_bkColor != bk || label.m_textColor != fg)
            return name + (lit ? " is not highlighted" : " is highlighted");
        const CRect r = RectIn(m_dlg, label);
        // One pixel in from the corner, where the background colour is expected. This depends on
        // painting being finished, which is why Perform processes the pending events before it
        // returns from a step that sent input.
        if (pt::Pixel(dlg, r.left + 1, r.top + 1) != bk)
            return name + (lit ? " is not painted highlighted" : " is painted highlighted");
        return "";
    };
    // One highlight lights three labels: for column 3, row 5 these are row label 5, column header
    // 3 and the character cell at 3,5. All the others are checked for the normal colours, so a
    // highlight left behind by a move is found.
    for (int r = 0; r < GRID_ROWS; ++r)
        if (auto e = check(m_dlg.m_rowLabels[r], m.highlight && m.selRow == r, "row label " + std::to_string(r));
            !e.empty())
            return e;
    for (int c = 0; c < GRID_COLS; ++c)
        if (auto e = check(m_dlg.m_colLabels[c], m.highlight && m.selCol == c, "column header " + std::to_string(c));
            !e.empty())
            return e;
    for (int c = 0; c < GRID_COLS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r)
            if (auto e = check(m_dlg.m_charLabels[c][r], m.highlight && m.selCol == c && m.selRow == r,
                               "character cell" + At(c, r));
                !e.empty())
                return e;
    return "";
}

std::string SessionDriver::CompareFiles() const
{
    // Goes through every file, not just the open one, so a write that lands in the wrong file
    // shows in the same step.
    for (const FileModel& f : m_model->files)
        if (std::string e = CompareFile(f); !e.empty())
            return e;
    struct stat st {};
    // The file dialog can hand out this path, and trying to open it must not bring the file into
    // being.
    if (::stat(m_model->missingPath.c_str(), &st) == 0)
        return "the missing file was created";
    return "";
}

}  // namespace random_use
