/*
 * Plays the steps of a random session on a real dialog and on real files. The constructor writes
 * the files, gives their models to a SessionModel, installs the hooks and only then creates the
 * window. Perform turns one step into keys, mouse moves, menu commands or direct changes on disk,
 * with m_step pointing at it so that the hooks can take their answers from it. It leaves the model
 * alone: the caller applies the same step there afterwards and then compares. A fault step only
 * arms the fault hook, for the step that follows.
 */
#include "UseDriver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"

namespace pt = platform_testing;

namespace random_use {

namespace {

constexpr std::uint64_t LARGE_LENGTH = 0x100000064;  // 4 GiB and 100 bytes

// A file of the session: real bytes on disk, and the model of them.
FileModel PatternFile(const test_support::TempDir& dir, const std::string& name, std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = Pattern(i);
    FileModel f;
    f.path = dir.CreateFile(name, bytes);
    f.length = length;
    f.patternEnd = length;
    return f;
}

// Beyond 4 GiB and sparse: the pattern only at its start and its end.
FileModel LargeFile(const test_support::TempDir& dir, const std::string& name)
{
    FileModel f;
    f.path = dir.CreateSparseFile(name, LARGE_LENGTH);
    f.length = LARGE_LENGTH;
    const int fd = ::open(f.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot write " + f.path);
    // The first range is bytes 0 to 63, the second the last 700 bytes. That one starts at
    // 0xFFFFFDA8, so 600 of its bytes lie below 4 GiB and 100 above, and the pattern runs across
    // the boundary. Each byte written also gets its entry in f.bytes, 764 in all.
    for (std::uint64_t o : {std::uint64_t(0), LARGE_LENGTH - 700}) {
        const std::uint64_t end = o == 0 ? 64 : LARGE_LENGTH;
        std::vector<std::uint8_t> part;
        for (std::uint64_t i = o; i < end; ++i) {
            part.push_back(Pattern(i));
            f.bytes[i] = Pattern(i);
        }
        if (::pwrite(fd, part.data(), part.size(), off_t(o)) != ssize_t(part.size()))
            throw std::runtime_error("cannot write " + f.path);
    }
    ::close(fd);
    return f;
}

}  // namespace

CRect RectIn(const CWnd& dialog, const CWnd& child)
{
    // GetWindowRect answers in screen coordinates, while mouse input and pixel reads here use the
    // dialog's client coordinates.
    CRect rect;
    child.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}


SessionDriver::SessionDriver()
{
    // The order is part of a step's meaning: Step::file indexes this list. With six files, 0 to 5
    // name one of them, and from 6 on the file dialog answers with the missing path.
    std::vector<FileModel> files;
    files.push_back(PatternFile(m_dir, "thousand.bin", 1000));
    files.push_back(PatternFile(m_dir, "сто байт.bin", 100));
    files.push_back(PatternFile(m_dir, "empty.bin", 0));
    files.push_back(PatternFile(m_dir, "page.bin", 320));
    files.push_back(PatternFile(m_dir, "page and one.bin", 321));
    files.push_back(LargeFile(m_dir, "large.bin"));
    m_model = std::make_unique<SessionModel>(std::move(files), m_dir.PathOf("missing.bin"), "Varnel");

    pt::SetClipboardText("");
    // The hooks are set before the window is created, so a box shown during creation is answered
    // too. The mask keeps the button set and drops the icon bits: MB_YESNO with MB_ICONQUESTION is
    // 0x24, which leaves 4. Without a current step the answer is no.
    pt::SetMessageBoxHook([this](const CString& text, const CString& caption, UINT type) {
        m_boxes.push_back(Box{text.str(), caption.str(), type});
        if ((type & 0x0F) == MB_YESNO)
            return m_step && m_step->yes ? IDYES : IDNO;
        return IDOK;
    });
    pt::SetFileDialogHook([this](CString& path) {
        if (!m_step || m_step->cancel)
            return IDCANCEL;
        const auto& files = m_model->files;
        path = m_step->file < int(files.size()) ? files[std::size_t(m_step->file)].path.c_str()
                                                : m_model->missingPath.c_str();
        return IDOK;
    });
    // Zero lets the call go ahead. The fault disarms itself before it is returned, so one armed
    // fault fails one call even if the same kind of call follows within the step. m_faultsFired is
    // a total for the session, and Compare holds it against the model's total.
    pt::SetFileFaultHook([this](platform_seam::FileCall call) {
        if (m_faultCall != int(call))
            return 0;
        m_faultCall = -1;
        ++m_faultsFired;
        return m_faultError;
    });
    if (!m_dlg.CreateModeless())
        throw std::runtime_error("the main window was not created");
    // The highlight is process-wide; a session starts without one.
    m_dlg.ClearSelection();
    pt::ProcessEvents();

    // Points of the dialog's own surface, between and around the cells.
    std::vector<CRect> children;
    auto add = [&](const CWnd& w) { children.push_back(RectIn(m_dlg, w)); };
    for (const CCellLabel& l : m_dlg.m_rowLabels)
        add(l);
    for (const CCellLabel& l : m_dlg.m_colLabels)
        add(l);
    for (int c = 0; c < GRID_COLS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r) {
            add(m_dlg.m_hexEdits[c][r]);
            add(m_dlg.m_charLabels[c][r]);
        }
    add(m_dlg.m_percentLabel);
    add(m_dlg.m_encodingLabel);
    CRect client;
    m_dlg.GetClientRect(&client);
    // Tries x and y at 1, 4, 7 and so on from the client origin, row by row. The same layout
    // therefore gives the same list, and a replayed Hover finds the same point at the same index.
    for (int y = client.top + 1; y < client.bottom; y += 3)
        for (int x = client.left + 1; x < client.right; x += 3) {
            bool free = true;
            // Right and bottom edges are exclusive: a child from 10 to 20 covers x 10 to 19, and
            // 20 is free.
            for (const CRect& r : children)
                free = free && !(x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            if (free)
                m_background.push_back(POINT{x, y});
        }
    if (m_background.empty())
        throw std::runtime_error("the dialog shows no surface of its own");
}

SessionDriver::~SessionDriver()
{
    // The hooks capture this, so they have to go before the members they use. Destroying the
    // window comes after that, and the last events run while the dialog object still exists. A new
    // session sets the same hooks, so the old one must be gone first.
    m_step = nullptr;
    pt::SetMessageBoxHook(nullptr);
    pt::SetFileDialogHook(nullptr);
    m_faultCall = -1;
    pt::SetFileFaultHook(nullptr);
    if (m_dlg.m_hWnd != nullptr)
        m_dlg.DestroyWindow();
    pt::ProcessEvents();
}

void SessionDriver::Hover(const Step& s)
{
    const CWnd* target = nullptr;
    switch (s.spot) {
    case Spot::CharCell: target = &m_dlg.m_charLabels[s.column][s.row]; break;
    case Spot::HexCell: target = &m_dlg.m_hexEdits[s.column][s.row]; break;
    case Spot::RowLabel: target = &m_dlg.m_rowLabels[s.row]; break;
    case Spot::ColumnHeader: target = &m_dlg.m_colLabels[s.column]; break;
    case Spot::Percent: target = &m_dlg.m_percentLabel; break;
    case Spot::EncodingLabel: target = &m_dlg.m_encodingLabel; break;
    case Spot::Background: break;
    }
    POINT p;
    if (target) {
        const CRect r = RectIn(m_dlg, *target);
        // fx and fy are fractions of the child's size: 0.5 in a cell 20 wide with its left edge at
        // 100 gives x 110.
        p = POINT{r.left + int(s.fx * r.Width()), r.top + int(s.fy * r.Height())};
    } else {
        // The remainder keeps the index valid even for a fraction of 1: with 500 points, 500 wraps
        // to 0.
        p = m_background[std::size_t(s.fx * double(m_background.size())) % m_background.size()];
    }
    pt::MouseMove(&m_dlg, p.x, p.y);
}

void SessionDriver::Perform(const Step& s)
{
    // The hooks read the step through this pointer while input is being handled, so it is set
    // first and cleared on every normal way out. Boxes and the menu flag describe one step and
    // start afresh here.
    m_step = &s;
    m_boxes.clear();
    m_menuRefused = false;
    switch (s.kind) {
    case StepKind::NavKey: pt::Key(&m_dlg, s.vk, "", s.mods); break;
    case StepKind::HeldNavKey: pt::HoldKey(&m_dlg, s.vk, s.count); break;
    case StepKind::Hover: Hover(s); break;
    case StepKind::TypeChar:
        // A count above zero holds the key for that many repeats and ignores the modifiers; zero
        // is a single press with them.
        if (s.count > 0)
            pt::HoldKey(&m_dlg, s.vk, s.count, s.text.c_str());
        else
            pt::Key(&m_dlg, s.vk, s.text.c_str(), s.mods);
        break;
    case StepKind::Backspace:
        if (s.count > 0)
            pt::HoldKey(&m_dlg, VK_BACK, s.count, "\b");
        else
            pt::Key(&m_dlg, VK_BACK, "\b");
        break;
    case StepKind::Delete: pt::Key(&m_dlg, VK_DELETE); break;
    case StepKind::Left: pt::Key(&m_dlg, VK_LEFT, "", s.mods); break;
    case StepKind::Right: pt::Key(&m_dlg, VK_RIGHT, "", s.mods); break;
    // A control chord carries the letter's code less 0x40 as its text: 'A' is 0x41 and gives 0x01,
    // 'V' is 0x56 and gives 0x16.
    case StepKind::SelectAll: pt::Key(&m_dlg, 'A', "\x01", MK_CONTROL); break;
    case StepKind::Copy: pt::Key(&m_dlg, 'C', "\x03", MK_CONTROL); break;
    case StepKind::Cut: pt::Key(&m_dlg, 'X', "\x18", MK_CONTROL); break;
    case StepKind::Paste: pt::Key(&m_dlg, 'V', "\x16", MK_CONTROL); break;
    case StepKind::SetClipboard: pt::SetClipboardText(s.text.c_str()); break;
    case StepKind::Encoding:
        m_menuRefused = !pt::TriggerMenuItem(&m_dlg, s.count == 1 ? ID_ENCODING_DOS : ID_ENCODING_WIN);
        break;
    // For this item the flag means a mismatch either way: refused with a file open, or accepted
    // with none. isOpen is still the state before the step, because the model is advanced only
    // after Perform returns.
    case StepKind::Close:
        // Grayed while nothing is open: the menu refuses it.
        m_menuRefused = pt::TriggerMenuItem(&m_dlg, ID_FILE_CLOSE) != m_model->isOpen;
        break;
    case StepKind::Open: m_menuRefused = !pt::TriggerMenuItem(&m_dlg, ID_FILE_OPEN); break;
    // Does nothing when the file is already gone, or when the new length is not below its present
    // size on disk.
    case StepKind::CutShort: {
        const std::string& path = m_model->files[std::size_t(s.file)].path;
        struct stat st {};
        // Only ever shorter: truncate would make a file longer, too.
        if (::stat(path.c_str(), &st) == 0 && s.length < std::uint64_t(st.st_size))
            if (::truncate(path.c_str(), off_t(s.length)) != 0)
                throw std::runtime_error("cannot cut " + path);
        break;
    }
    case StepKind::Replace: {
        // As many editors save: a new file renamed over the old name.
        const std::string& path = m_model->files[std::size_t(s.file)].path;
        std::vector<std::uint8_t> bytes(std::size_t(s.length));
        // A count of 0 writes the plain pattern; another value in its low eight bits changes every
        // byte, so old and new contents can be told apart.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(Pattern(i) ^ std::uint8_t(s.count));
        const std::string fresh = m_dir.CreateFile("replacement.tmp", bytes);
        // The name now leads to a new file, while a descriptor opened earlier still reads the old
        // one. A name removed before comes back this way.
        if (::rename(fresh.c_str(), path.c_str()) != 0)
            throw std::runtime_error("cannot replace " + path);
        break;
    }
    // A file already gone is no error. A descriptor still open on it stays usable after the
    // unlink.
    case StepKind::Remove: {
        const std::string& path = m_model->files[std::size_t(s.file)].path;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && ::unlink(path.c_str()) != 0)
            throw std::runtime_error("cannot remove " + path);
        break;
    }
    // Returns early so that the fault outlives this call; the end of the next step disarms it,
    // fired or not. No input is sent, and a second fault step in a row replaces the first.
    case StepKind::Fault:
        m_faultCall = s.call;
        m_faultError = s.error;
        m_step = nullptr;
        return;
    }
    pt::ProcessEvents();
    // A fault lasts for one step.
    m_faultCall = -1;
    m_step = nullptr;
}

}  // namespace random_use
