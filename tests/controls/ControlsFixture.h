// A top-level window that records the cell messages its children send it,
// and a fixture that makes labels and edits on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controls/CCellEdit.h"
#include "controls/CCellLabel.h"
#include "platform/public/CFont.h"
#include "platform/public/CWnd.h"

struct CellMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;  // WM_CELL_EDIT_CHANGED: the edit's text as the parent read it
    bool operator==(const CellMessage&) const = default;
};
std::ostream& operator<<(std::ostream& os, const CellMessage& m);

using CellMessages = std::vector<CellMessage>;

class RecordingParent : public CWnd {
public:
    CellMessages m_log;
    CWnd* m_textSource = nullptr;  // read when a change is reported

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class ControlsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CCellLabel& MakeLabel(int x, int y, int width, int height, DWORD style = WS_CHILD | WS_VISIBLE);
    // A hex cell as the grid makes it: centred, 12 pixel Tahoma, limit 2.
    CCellEdit& MakeEdit(int x, int y, int width = 21, int height = 16, int limit = 2);

    // The backing image of a rectangle of the parent's client area.
    std::vector<COLORREF> Snapshot(const RECT& r);
    // The bounding box of pixels in r that differ from the colour.
    RECT InkBox(const RECT& r, COLORREF background);

    RecordingParent m_parent;
    std::vector<std::unique_ptr<CWnd>> m_children;
    std::unique_ptr<CFont> m_editFont;
};
