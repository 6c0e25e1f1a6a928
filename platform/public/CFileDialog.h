// The standard Open (and Save) dialog.
#pragma once

#include <cstdint>

#include "platform/public/CString.h"
#include "platform/public/WinTypes.h"

class CWnd;

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr, DWORD size = 0);
    virtual ~CFileDialog() = default;

    // IDOK when a name was chosen; without OFN_FILEMUSTEXIST a typed name
    // need not exist. The owner is the parent, else the main window.
    virtual std::intptr_t DoModal();
    CString GetPathName() const { return m_pathName; }

private:
    BOOL m_open;
    DWORD m_flags;
    CString m_defaultExt;
    CString m_fileName;
    CWnd* m_parent;
    CString m_pathName;
};
