// The real main window in a random session: its files in a directory of
// their own, each step sent as input through the window's surface, and
// the comparison of everything that can be seen with the model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UseModel.h"
#include "mainwnd/CByteGridDlg.h"
#include "tests/support/TempDir.h"

namespace random_use {

// A child window's rectangle in its dialog's client coordinates.
CRect RectIn(const CWnd& dialog, const CWnd& child);

class SessionDriver {
public:
    SessionDriver();
    ~SessionDriver();
    SessionDriver(const SessionDriver&) = delete;
    SessionDriver& operator=(const SessionDriver&) = delete;

    // The model of this session's files and window as they start.
    SessionModel& Model() { return *m_model; }
    void Perform(const Step& step);
    // Empty when the window and the files agree with the model, else what
    // differs first.
    std::string Compare() const;

private:
    std::string CompareWindow() const;
    std::string CompareCells() const;
    std::string CompareHighlight() const;
    std::string CompareFiles() const;
    void Hover(const Step& step);

    test_support::TempDir m_dir;
    CByteGridDlg m_dlg;
    std::unique_ptr<SessionModel> m_model;
    std::vector<Box> m_boxes;   // shown during the last step
    bool m_menuRefused = false; // the last menu item was grayed
    const Step* m_step = nullptr;
    std::vector<POINT> m_background;  // client points on no child window
    // The fault armed for the next step, and the faults that fired.
    int m_faultCall = -1;
    int m_faultError = 0;
    int m_faultsFired = 0;
};

}  // namespace random_use
