// The screen and the file agree on every byte's place when things go
// wrong: a page read that fails, a file cut short, deleted or replaced by
// another program, a write that fails, a write-back that fails at close.
// Real keys and mouse moves through the dialog's surface; faults injected
// into the file layer, or made by hand on the real file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "GridDialogFixture.h"
#include "platform/public/CMenu.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"
#include "tests/support/LoopDevice.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/TestFiles.h"

using platform_seam::FileCall;

namespace {

std::string CutShortText(const std::string& path)
{
    return "Файл " + path + " стал короче: байты за его новым концом не показываются и не записываются.";
}
std::string GoneText(const std::string& path)
{
    return "Файл " + path +
           " на диске больше не тот, что открыт для правки: его удалили или заменили. Изменения в нём не записываются.";
}

std::string Hex(int byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

class GridFaultTest : public GridCommandTest {
protected:
    // Fails the next call of a kind with an errno, once.
    void FailNext(FileCall call, int error)
    {
        platform_testing::SetFileFaultHook([call, error, done = false](FileCall c) mutable {
            if (c != call || done)
                return 0;
            done = true;
            return error;
        });
    }
    // Every cell's text and enabled state, and the row addresses.
    std::vector<std::string> Screen()
    {
        std::vector<std::string> s;
        for (int r = 0; r < GRID_ROWS; ++r) {
            s.push_back(LabelText(m_dlg.m_rowLabels[r]));
            for (int c = 0; c < GRID_COLS; ++c) {
                s.push_back(WindowText(m_dlg.m_hexEdits[c][r]) + (m_dlg.m_hexEdits[c][r].IsWindowEnabled() ? "+" : "-"));
                s.push_back(LabelText(m_dlg.m_charLabels[c][r]) + (m_dlg.m_charLabels[c][r].IsWindowEnabled() ? "+" : "-"));
            }
        }
        s.push_back(LabelText(m_dlg.m_percentLabel));
        return s;
    }
    // The offsets from which the cells are disabled, counted over the page.
    int EnabledHexCells()
    {
        int n = 0;
        for (int c = 0; c < GRID_COLS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                n += m_dlg.m_hexEdits[c][r].IsWindowEnabled() ? 1 : 0;
        return n;
    }
};

// A navigation whose page cannot be read does not happen: after the box the
// offset, the page and every cell are as before the key, and a byte typed
// next lands where the screen shows it.
TEST_F(GridFaultTest, ANavigationWhosePageReadFailsDoesNotHappen)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(4000));
    OpenByCommand(path);
    Press(VK_NEXT);
    Press(VK_NEXT);
    ASSERT_EQ(m_dlg.m_viewOffset, 608u);
    const std::vector<std::string> before = Screen();
    BYTE pageBefore[PAGE_SIZE];
    std::memcpy(pageBefore, m_dlg.m_page, PAGE_SIZE);

    struct Fault {
        FileCall call;
        int error;
        const char* description;
    };
    const Fault faults[] = {
        {FileCall::Read, EIO, "A hardware I/O error was reported while accessing %s."},
        {FileCall::Seek, EIO, "A hardware I/O error was reported while accessing %s."},
        {FileCall::Fstat, EBADF, "An unknown error occurred while accessing %s."},
    };
    for (const Fault& fault : faults) {
        for (UINT key : {VK_NEXT, VK_PRIOR, VK_DOWN, VK_UP, VK_END, VK_HOME}) {
            SCOPED_TRACE("key " + std::to_string(key) + ", call " + std::to_string(int(fault.call)));
            m_boxes.clear();
            FailNext(fault.call, fault.error);
            Press(key);
            platform_testing::SetFileFaultHook(nullptr);
            ASSERT_EQ(m_boxes.size(), 1u);
            std::string expected = fault.description;
            expected.replace(expected.find("%s"), 2, path);
            EXPECT_EQ(m_boxes[0].text, expected);
            EXPECT_EQ(m_dlg.m_viewOffset, 608u);
            EXPECT_EQ(std::memcmp(m_dlg.m_page, pageBefore, PAGE_SIZE), 0);
            EXPECT_TRUE(Screen() == before);
        }
    }

    // Column 3 of the row shown as 0x00000280 (offset 608 + 32).
    ASSERT_EQ(LabelText(m_dlg.m_rowLabels[2]), "0x00000280");
    Hover(m_dlg.m_charLabels[3][2]);
    TypeText("41");
    std::vector<std::uint8_t> expected = PatternBytes(4000);
    expected[608 + 35] = 0x41;
    EXPECT_EQ(test_support::ReadFileBytes(path), expected);
}

// When the first page of a file just opened cannot be read, the file is
// closed again and the view is left as a failed open leaves it.
TEST_F(GridFaultTest, AFailedFirstReadClosesTheFileAgain)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    const int fdsBefore = test_support::CountOpenFds();
    FailNext(FileCall::Read, EIO);
    OpenByCommand(path);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "A hardware I/O error was reported while accessing " + path + ".");
    EXPECT_EQ(m_dlg.m_isOpen, 0);
    EXPECT_EQ(m_dlg.m_path, "");
    EXPECT_EQ(m_dlg.m_fileLength, 0u);
    EXPECT_EQ(WindowText(m_dlg), "Varnel");
    EXPECT_NE(m_dlg.GetMenu()->GetMenuState(ID_FILE_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(EnabledHexCells(), 0);
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "");
    EXPECT_FALSE(test_support::IsLocked(path));
    EXPECT_EQ(test_support::CountOpenFds(), fdsBefore);
}

// The open succeeds but the file cannot be measured: the same as a failed
// open, after the box of the failure.
TEST_F(GridFaultTest, AFileThatCannotBeMeasuredIsNotOpened)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    for (FileCall call : {FileCall::Seek, FileCall::Fstat}) {
        m_boxes.clear();
        int calls = 0;
        // The open's own look at the descriptor is the first fstat; the measuring one follows.
        platform_testing::SetFileFaultHook([&, call](FileCall c) {
            return c == call && ++calls == (call == FileCall::Fstat ? 2 : 1) ? EIO : 0;
        });
        OpenByCommand(path);
        platform_testing::SetFileFaultHook(nullptr);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "A hardware I/O error was reported while accessing " + path + ".");
        EXPECT_EQ(m_dlg.m_isOpen, 0);
        EXPECT_EQ(m_dlg.m_path, "");
        EXPECT_EQ(WindowText(m_dlg), "Varnel");
        EXPECT_FALSE(test_support::IsLocked(path));
    }
}

// Another program cuts the open file short: a byte typed past the new end
// is not written (the file does not grow), the user is told, and the cells
// past the end are disabled.
TEST_F(GridFaultTest, ABytePastTheEndOfAFileCutShortIsNotWritten)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    // Offset 160: enabled on the screen, past the new end.
    Hover(m_dlg.m_charLabels[0][10]);
    TypeText("4");
    TypeText("1");
    EXPECT_EQ(test_support::FileSize(path), 100u);
    EXPECT_EQ(test_support::ReadFileBytes(path), PatternBytes(100));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, CutShortText(path));
    EXPECT_EQ(m_boxes[0].caption, "Предупреждение");
    EXPECT_EQ(m_dlg.m_fileLength, 100u);
    EXPECT_EQ(EnabledHexCells(), 100);
    EXPECT_FALSE(m_dlg.m_hexEdits[0][10].IsWindowEnabled());

    // A byte still inside the file is written where it is shown.
    Hover(m_dlg.m_charLabels[3][2]);
    TypeText("41");
    EXPECT_EQ(FileByteAt(path, 35), 0x41);
    EXPECT_EQ(test_support::FileSize(path), 100u);
    EXPECT_EQ(m_boxes.size(), 1u);
}

// Found at a refresh: the view moves back to where End would put it, the
// cells past the end are disabled, and each new cut is told once. A file
// that grew keeps the length measured at open.
TEST_F(GridFaultTest, ARefreshFindsTheFileCutShortAndMovesTheViewBack)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    Press(VK_END);
    ASSERT_EQ(m_dlg.m_viewOffset, 680u);
    ASSERT_EQ(::truncate(path.c_str(), 500), 0);
    Press(VK_UP);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, CutShortText(path));
    EXPECT_EQ(m_dlg.m_fileLength, 500u);
    EXPECT_EQ(m_dlg.m_viewOffset, 180u);
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[0]), "0x000000B4");
    EXPECT_EQ(EnabledHexCells(), 320);
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "100%");

    ASSERT_EQ(::truncate(path.c_str(), 150), 0);
    Press(VK_DOWN);  // no move, no refresh: nothing found yet
    EXPECT_EQ(m_boxes.size(), 1u);
    Press(VK_UP);  // to 164, past the new end
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_dlg.m_fileLength, 150u);
    EXPECT_EQ(m_dlg.m_viewOffset, 0u);
    EXPECT_EQ(EnabledHexCells(), 150);
    Press(VK_HOME);
    EXPECT_EQ(m_boxes.size(), 2u) << "the same cut is told once";

    // Grown again by someone else: the measured length stays.
    ASSERT_EQ(::truncate(path.c_str(), 5000), 0);
    Press(VK_HOME);
    Press(VK_END);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_dlg.m_fileLength, 150u);
    EXPECT_EQ(EnabledHexCells(), 150);
}

// The open file deleted, or replaced under its name: a typed byte is
// refused with a box, and the cell shows the byte that is really in the
// open file; the file now at the path is not touched.
TEST_F(GridFaultTest, AWriteIntoAFileDeletedOrReplacedIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path, const std::string& other)> change;
    };
    const Case cases[] = {
        {"deleted", [](const std::string& path, const std::string&) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
        {"replaced by a rename", [](const std::string& path, const std::string& other) {
             ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        const std::string path = m_files.CreateFile("edited.bin", PatternBytes(1000));
        const std::string other = m_files.CreateFile("other.bin", std::string(1000, 'N'));
        OpenByCommand(path);
        ASSERT_EQ(m_dlg.m_isOpen, 1);
        // A look at the open file itself, whatever its name becomes.
        const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        c.change(path, other);

        Hover(m_dlg.m_charLabels[3][2]);
        TypeText("4");
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, GoneText(path));
        EXPECT_EQ(m_boxes[0].caption, "Ошибка");
        BYTE b = 0;
        ASSERT_EQ(::pread(held, &b, 1, 35), 1);
        EXPECT_EQ(b, PatternByte(35)) << "nothing written into the open file";
        EXPECT_EQ(WindowText(m_dlg.m_hexEdits[3][2]), Hex(PatternByte(35)));
        ::close(held);
        if (::access(path.c_str(), F_OK) == 0) {
            EXPECT_EQ(test_support::ReadFileBytes(path), std::vector<std::uint8_t>(1000, 'N'));
        }

        // Each refused byte is told; a refresh tells only what it finds anew.
        TypeText("4");
        EXPECT_EQ(m_boxes.size(), 2u);
        Press(VK_HOME);
        EXPECT_EQ(m_boxes.size(), 2u);
        Command(ID_FILE_CLOSE);
        EXPECT_EQ(m_dlg.m_isOpen, 0);
        ::unlink(path.c_str());
    }
}

TEST_F(GridFaultTest, ARefreshTellsOfAFileReplacedUnderItsName)
{
    const std::string path = m_files.CreateFile("edited.bin", PatternBytes(1000));
    OpenByCommand(path);
    ASSERT_EQ(::rename(m_files.CreateFile("other.bin", "new").c_str(), path.c_str()), 0);
    Press(VK_NEXT);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, GoneText(path));
    // The view goes on showing the open file, as it really is.
    EXPECT_EQ(m_dlg.m_viewOffset, 304u);
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[0][0]), Hex(PatternByte(304)));
    Press(VK_NEXT);
    EXPECT_EQ(m_boxes.size(), 1u);
}

// The file moved away is told at a refresh; moved back, nothing is; moved
// away again, or another file put under its name, it is told again at the
// next refresh, not only at the next typed byte.
TEST_F(GridFaultTest, AFileMovedBackAndAwayAgainIsToldAgainAtTheNextRefresh)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path, const std::string& aside)> secondDeparture;
    };
    const Case cases[] = {
        {"moved away again", [](const std::string& path, const std::string& aside) {
             ASSERT_EQ(::rename(path.c_str(), aside.c_str()), 0);
         }},
        {"replaced", [this](const std::string& path, const std::string&) {
             ASSERT_EQ(::rename(m_files.CreateFile("other.bin", "new").c_str(), path.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        const std::string path = m_files.CreateFile("edited.bin", PatternBytes(1000));
        const std::string aside = m_files.PathOf("aside.bin");
        OpenByCommand(path);
        ASSERT_EQ(::rename(path.c_str(), aside.c_str()), 0);
        Press(VK_NEXT);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, GoneText(path));
        ASSERT_EQ(::rename(aside.c_str(), path.c_str()), 0);
        Press(VK_HOME);
        EXPECT_EQ(m_boxes.size(), 1u) << "the file back at its name was told of";
        c.secondDeparture(path, aside);
        Press(VK_NEXT);
        ASSERT_EQ(m_boxes.size(), 2u) << "the second departure was not told at the refresh";
        EXPECT_EQ(m_boxes[1].text, GoneText(path));
        Command(ID_FILE_CLOSE);
        ::unlink(path.c_str());
        ::unlink(aside.c_str());
    }
}

// The folder that held the open file renamed, and a plain file put under
// its name: the path now meets a file where a folder should be (ENOTDIR).
// That is the file gone: one box at the refresh, none at the next, and a
// typed byte refused as for any file gone, not an error at every step.
TEST_F(GridFaultTest, AFileWhereItsFolderWasMeansTheOpenFileIsGone)
{
    const std::string folder = m_files.CreateDirectory("folder");
    const std::string path = m_files.CreateFile("folder/edited.bin", PatternBytes(1000));
    OpenByCommand(path);
    ASSERT_EQ(m_dlg.m_isOpen, 1);
    const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::rename(folder.c_str(), m_files.PathOf("moved").c_str()), 0);
    m_files.CreateFile("folder", "a plain file");

    Press(VK_NEXT);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, GoneText(path));
    EXPECT_EQ(m_boxes[0].caption, "Ошибка");
    EXPECT_EQ(m_dlg.m_viewOffset, 304u) << "the refresh did not happen";
    Press(VK_HOME);
    EXPECT_EQ(m_boxes.size(), 1u);

    Hover(m_dlg.m_charLabels[3][2]);
    TypeText("4");
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, GoneText(path));
    BYTE b = 0;
    ASSERT_EQ(::pread(held, &b, 1, 35), 1);
    EXPECT_EQ(b, PatternByte(35)) << "a byte was written into the file gone";
    ::close(held);
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(m_dlg.m_isOpen, 0);
}

// A look at the file that fails before a write finds nothing, so it does
// not make the window tell again that the file is gone.
TEST_F(GridFaultTest, AFailedLookBeforeAWriteDoesNotTellTheGoneFileAgain)
{
    const std::string path = m_files.CreateFile("edited.bin", PatternBytes(1000));
    OpenByCommand(path);
    ASSERT_EQ(::rename(m_files.CreateFile("other.bin", "new").c_str(), path.c_str()), 0);
    Press(VK_NEXT);
    ASSERT_EQ(m_boxes.size(), 1u);
    Hover(m_dlg.m_charLabels[3][2]);
    FailNext(FileCall::Fstat, EIO);
    TypeText("4");
    platform_testing::SetFileFaultHook(nullptr);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, "A hardware I/O error was reported while accessing " + path + ".");
    Press(VK_NEXT);
    EXPECT_EQ(m_boxes.size(), 2u);
}

// A write that fails leaves the cell showing the byte the file really
// holds, with both digits selected, so the next key retypes the value.
TEST_F(GridFaultTest, AFailedWriteShowsTheByteReallyInTheFile)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    Hover(m_dlg.m_charLabels[3][2]);
    for (int error : {ENOSPC, EIO}) {
        FailNext(FileCall::Write, error);
        TypeText("4");
        platform_testing::SetFileFaultHook(nullptr);
        EXPECT_EQ(WindowText(m_dlg.m_hexEdits[3][2]), Hex(PatternByte(35)));
    }
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, "Disk full while accessing " + path + ".");
    EXPECT_EQ(m_boxes[1].text, "A hardware I/O error was reported while accessing " + path + ".");
    EXPECT_EQ(test_support::ReadFileBytes(path), PatternBytes(1000));

    TypeText("41");
    EXPECT_EQ(FileByteAt(path, 35), 0x41);
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[3][2]), "41");
}

// A file found cut short just before a write that then fails: the failure
// is told at once, the cut at the next refresh, once.
TEST_F(GridFaultTest, ACutFoundBeforeAFailedWriteIsStillTold)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    Hover(m_dlg.m_charLabels[3][2]);
    ASSERT_EQ(::truncate(path.c_str(), 500), 0);
    FailNext(FileCall::Write, EIO);
    TypeText("4");
    platform_testing::SetFileFaultHook(nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "A hardware I/O error was reported while accessing " + path + ".");
    EXPECT_EQ(m_dlg.m_fileLength, 500u);

    Press(VK_HOME);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, CutShortText(path));
    EXPECT_EQ(EnabledHexCells(), PAGE_SIZE);
    Press(VK_END);
    EXPECT_EQ(m_dlg.m_viewOffset, 180u);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(test_support::ReadFileBytes(path), PatternBytes(500));
}

// A write finds the file cut short below the page, and the refresh that
// follows cannot read: the view stays at the page on screen, so no later
// byte lands at an offset the screen does not show in its cell.
TEST_F(GridFaultTest, ARefreshThatCannotReadAfterACutLeavesTheOffset)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    Press(VK_END);
    ASSERT_EQ(m_dlg.m_viewOffset, 680u);
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    Hover(m_dlg.m_charLabels[11][0]);
    FailNext(FileCall::Read, EIO);
    TypeText("4");
    platform_testing::SetFileFaultHook(nullptr);
    EXPECT_EQ(m_dlg.m_viewOffset, 680u);
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[0]), "0x000002A8");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "A hardware I/O error was reported while accessing " + path + ".");

    // The cell on screen for offset 680 never writes at offset 0.
    Hover(m_dlg.m_charLabels[0][0]);
    TypeText("7");
    EXPECT_EQ(test_support::ReadFileBytes(path), PatternBytes(100));
    Press(VK_HOME);
    EXPECT_EQ(m_dlg.m_viewOffset, 0u);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, CutShortText(path));
    EXPECT_EQ(EnabledHexCells(), 100);
}

// A typed byte costs one seek and one write, and no sync; the sync comes
// when the file is closed, and a failure there is reported while the view
// still closes.
TEST_F(GridFaultTest, TheWriteBackIsWaitedForAtCloseOnly)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    int calls[int(FileCall::Fstatfs) + 1] = {};
    platform_testing::SetFileFaultHook([&](FileCall c) {
        ++calls[int(c)];
        return 0;
    });
    Hover(m_dlg.m_charLabels[3][2]);
    TypeText("41");
    EXPECT_EQ(calls[int(FileCall::Seek)], 2);
    EXPECT_EQ(calls[int(FileCall::Write)], 2);
    EXPECT_EQ(calls[int(FileCall::Fdatasync)], 0);
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(calls[int(FileCall::Fdatasync)], 1);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(GridFaultTest, AFailedWriteBackAtCloseIsReported)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    FailNext(FileCall::Fdatasync, EIO);
    Command(ID_FILE_CLOSE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "A hardware I/O error was reported while accessing " + path + ".");
    EXPECT_EQ(m_dlg.m_isOpen, 0);
    EXPECT_EQ(WindowText(m_dlg), "Varnel");
    EXPECT_EQ(EnabledHexCells(), 0);
    EXPECT_FALSE(test_support::IsLocked(path));
}

// Opening another file closes the old one first; when its write-back
// fails, the Open stops there: the box, and no Open dialog.
TEST_F(GridFaultTest, AnOpenWhoseCloseFailsStopsThere)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    ASSERT_EQ(m_dialogs, 1);
    m_boxes.clear();
    FailNext(FileCall::Fdatasync, ENOSPC);
    OpenByCommand(m_files.CreateFile("next.bin", PatternBytes(10)));
    ASSERT_EQ(m_boxes.size(), 2u);  // the question, then the failure
    EXPECT_EQ(m_boxes[1].text, "Disk full while accessing " + path + ".");
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(m_dlg.m_isOpen, 0);
    EXPECT_FALSE(test_support::IsLocked(path));
}

TEST_F(GridFaultTest, TheEndOfTheWindowWaitsForTheWriteBack)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(400));
    RecordingGridDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    m_choice = path;
    dlg.SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_EQ(dlg.m_isOpen, 1);
    int syncs = 0;
    platform_testing::SetFileFaultHook([&](FileCall c) { return c == FileCall::Fdatasync && ++syncs == 1 ? EIO : 0; });
    EXPECT_THROW(dlg.DestroyWindow(), CFileException);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_FALSE(test_support::IsLocked(path));
}

// The same faults made for real, as root: a loop device whose backing
// file was cut short, a full tmpfs, a write-back with no room left.
constexpr std::uint64_t kMiB = 1024 * 1024;

std::string SparseOn(const std::string& path, std::uint64_t length)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, off_t(length)) != 0)
        return "";
    ::close(fd);
    return path;
}

TEST_F(GridFaultTest, RealAPageDownOnADeviceThatFailsDoesNotHappen)
{
    const std::string backing = m_files.CreateSparseFile("disk.img", 8 * kMiB);
    LoopDevice device(backing);
    if (device.Path().empty())
        GTEST_SKIP() << "no loop device here: " << device.Reason();
    OpenByCommand(device.Path());
    ASSERT_EQ(m_dlg.m_isOpen, 1);
    Press(VK_NEXT);
    ASSERT_EQ(::truncate(backing.c_str(), 4096), 0);
    ASSERT_EQ(::ioctl(m_dlg.m_file.m_hFile, BLKFLSBUF, 0), 0);
    const std::vector<std::string> before = Screen();
    Press(VK_END);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "A hardware I/O error was reported while accessing " + device.Path() + ".");
    EXPECT_EQ(m_dlg.m_viewOffset, 304u);
    EXPECT_TRUE(Screen() == before);
    Hover(m_dlg.m_charLabels[3][2]);
    TypeText("41");
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(FileByteAt(backing, 304 + 35), 0x41);
}

TEST_F(GridFaultTest, RealAByteIntoAHoleOfAFullDiskShowsTheZeroStillThere)
{
    test_support::ScratchMount mount(kMiB);
    if (mount.Path().empty())
        GTEST_SKIP() << "no tmpfs to fill here: " << mount.Reason();
    const std::string path = SparseOn(mount.PathOf("sparse.bin"), 4 * kMiB);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(mount.FillUp("filler.bin"));
    OpenByCommand(path);
    Hover(m_dlg.m_charLabels[3][2]);
    TypeText("4");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Disk full while accessing " + path + ".");
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[3][2]), "00");
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(FileByteAt(path, 35), 0);
    EXPECT_EQ(test_support::FileSize(path), 4 * kMiB);
}

TEST_F(GridFaultTest, RealAWriteBackWithNoRoomIsReportedAtClose)
{
    test_support::ScratchMount mount(kMiB);
    if (mount.Path().empty())
        GTEST_SKIP() << "no tmpfs to fill here: " << mount.Reason();
    const std::string backing = SparseOn(mount.PathOf("thin.img"), 8 * kMiB);
    ASSERT_FALSE(backing.empty());
    ASSERT_TRUE(mount.FillUp("filler.bin"));
    LoopDevice device(backing);
    if (device.Path().empty())
        GTEST_SKIP() << "no loop device here: " << device.Reason();
    OpenByCommand(device.Path());
    Hover(m_dlg.m_charLabels[3][2]);
    TypeText("41");
    EXPECT_TRUE(m_boxes.empty()) << "the byte is taken into the cache";
    Command(ID_FILE_CLOSE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find(device.Path()), std::string::npos) << m_boxes[0].text;
    EXPECT_EQ(m_dlg.m_isOpen, 0);
    EXPECT_EQ(WindowText(m_dlg), "Varnel");
}

}  // namespace
