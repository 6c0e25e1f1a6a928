// A real main dialog, created from the program's template on the
// offscreen platform, that records what its window procedure receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageFiles.h"
#include "mainwnd/CByteGridDlg.h"

// The messages the dialog's window procedure saw, in order.
class RecordingGridDlg : public CByteGridDlg {
public:
    struct Record {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Record> m_log;

    int Count(UINT message) const;
    int Count(UINT message, WPARAM wParam) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_log.push_back(Record{message, wParam, lParam});
        return CByteGridDlg::WindowProc(message, wParam, lParam);
    }
};

// Starts the layer once for the process, with the program's resources.
void StartLayerWithProgramResources();

std::string LabelText(const CCellLabel& label);
std::string WindowText(const CWnd& wnd);
// A cell's rectangle in the dialog's client coordinates.
CRect ClientRectOf(const CWnd& dialog, const CWnd& child);

class GridDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() { StartLayerWithProgramResources(); }
    void SetUp() override;
    void TearDown() override;

    // Opens a file as the Open command will: through the view state, then
    // a refresh.
    void OpenFile(const std::string& path);
    // A key press and release through the dialog's surface, then the
    // event loop until it is idle.
    void Press(UINT vk, const char* text = "");
    // The mouse to the middle of a cell; typed characters.
    void Hover(const CWnd& cell);
    void TypeText(const char* text);

    RecordingGridDlg m_dlg;
    test_support::TempDir m_files;
};

// The dialog with the program's commands driven as a user does: the Open
// dialog answers with m_choice (none: cancelled), message boxes are
// recorded and answered with m_answer.
class GridCommandTest : public GridDialogTest {
protected:
    struct Box {
        std::string text;
        std::string caption;
        UINT type;
    };
    void SetUp() override;
    void TearDown() override;

    void Command(UINT id);
    // Open through the menu command, choosing this path in the dialog.
    void OpenByCommand(const std::string& path);

    std::vector<Box> m_boxes;
    int m_answer = IDYES;
    int m_dialogs = 0;
    std::string m_choice;
};
