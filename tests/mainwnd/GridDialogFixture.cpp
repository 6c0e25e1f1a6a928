/*
 * Drives a real dialog for the tests: the application and resource table are set up per suite,
 * then each test gets its own modeless dialog. Input helpers send events or messages and then run
 * ProcessEvents, so a test can check the result as soon as they return. The command fixture adds
 * hooks that answer message boxes and file dialogs; these capture the fixture, so its TearDown
 * clears them before the base class closes the file and destroys the window.
 */
#include "GridDialogFixture.h"

#include "platform/public/CWinApp.h"
#include "platform/testing/PlatformTesting.h"
#include "res/VarnelResources.h"

// The dialogs load their icon through the application object.
static CWinApp s_testApp;

int RecordingGridDlg::Count(UINT message) const
{
    int n = 0;
    for (const Record& r : m_log)
        n += r.message == message;
    return n;
}

int RecordingGridDlg::Count(UINT message, WPARAM wParam) const
{
    int n = 0;
    for (const Record& r : m_log)
        n += r.message == message && r.wParam == wParam;
    return n;
}

void StartLayerWithProgramResources()
{
    platform_testing::EnsureApplication();
    AfxSetResourceTable(&VarnelResources());
}

std::string LabelText(const CCellLabel& label)
{
    return label.m_text.str();
}

std::string WindowText(const CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text.str();
}

CRect ClientRectOf(const CWnd& dialog, const CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

void GridDialogTest::SetUp()
{
    ASSERT_TRUE(m_dlg.CreateModeless());
    platform_testing::ProcessEvents();
}

void GridDialogTest::TearDown()
{
    // An open file is closed while the window still exists. Both steps are conditional, since a
    // test may have done either itself.
    if (m_dlg.m_isOpen)
        m_dlg.CloseState();
    if (m_dlg.m_hWnd != nullptr)
        m_dlg.DestroyWindow();
}

void GridDialogTest::OpenFile(const std::string& path)
{
    m_dlg.m_path = path.c_str();
    m_dlg.m_viewOffset = 0;
    CFileException error;
    ASSERT_TRUE(m_dlg.OpenForEditing(&error)) << path;
    // Reached only if the open succeeded: a failed ASSERT_TRUE returns from this helper, but the
    // calling test runs on. TearDown reads this flag.
    m_dlg.m_isOpen = 1;
    m_dlg.RefreshView();
    platform_testing::ProcessEvents();
}

void GridDialogTest::Press(UINT vk, const char* text)
{
    platform_testing::Key(&m_dlg, vk, text);
    platform_testing::ProcessEvents();
}

void GridDialogTest::Hover(const CWnd& cell)
{
    const CRect r = ClientRectOf(m_dlg, cell);
    platform_testing::MouseMove(&m_dlg, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    platform_testing::ProcessEvents();
}

void GridDialogTest::TypeText(const char* text)
{
    platform_testing::Type(&m_dlg, text);
    platform_testing::ProcessEvents();
}

void GridCommandTest::SetUp()
{
    GridDialogTest::SetUp();
    m_dlg.ClearSelection();
    platform_testing::SetMessageBoxHook([this](const CString& text, const CString& caption, UINT type) {
        m_boxes.push_back(Box{text.str(), caption.str(), type});
        return m_answer;
    });
    platform_testing::SetFileDialogHook([this](CString& path) {
        ++m_dialogs;
        // An empty choice means Cancel: path stays untouched, yet m_dialogs has already counted
        // the request.
        if (m_choice.empty())
            return IDCANCEL;
        path = m_choice.c_str();
        return IDOK;
    });
}

void GridCommandTest::TearDown()
{
    // SetUp installs no fault hook; this removes one that a test set.
    platform_testing::SetFileFaultHook(nullptr);
    platform_testing::SetMessageBoxHook(nullptr);
    platform_testing::SetFileDialogHook(nullptr);
    GridDialogTest::TearDown();
}

void GridCommandTest::Command(UINT id)
{
    m_dlg.SendMessage(WM_COMMAND, id, 0);
    platform_testing::ProcessEvents();
}

void GridCommandTest::OpenByCommand(const std::string& path)
{
    m_choice = path;
    Command(ID_FILE_OPEN);
}
