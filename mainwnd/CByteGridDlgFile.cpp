// The file commands and the end of the window's life: an open file is
// always closed, and the view emptied, before the window goes.
#include "mainwnd/CByteGridDlg.h"
#include "platform/public/CFileDialog.h"
#include "platform/public/CMenu.h"
#include "res/ResourceIds.h"
#include "view/CScopeGuard.h"

void CByteGridDlg::OnFileOpen()
{
    if (m_isOpen) {
        CString question;
        question.Format("Закрыть файл \"%s\"", m_path.GetString());
        if (MessageBox(question, "Предупреждение", MB_YESNO) != IDYES)
            return;
        CloseFile();
        if (m_isOpen)
            return;
    }

    m_path.Empty();
    m_fileLength = 0;
    m_viewOffset = 0;

    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr,
                       nullptr, 0);
    if (dialog.DoModal() != IDOK)
        return;
    m_path = dialog.GetPathName();

    CFileException error;
    BOOL opened;
    {
        // Opened but not measured, the file is let go again: the path goes
        // too, as after a failed open.
        const CScopeGuard forgetPath(GUARD_ON_THROW, [this] { m_path.Empty(); });
        opened = OpenForEditing(&error);
    }
    if (!opened) {
        m_path.Empty();
        char description[1024];
        error.GetErrorMessage(description, sizeof description);
        CString message;
        message.Format("Ошибка открытия файла: %s", description);
        MessageBox(message, "Ошибка", MB_OK);
        return;
    }

    SetWindowText(m_baseCaption + ":  " + m_path);
    if (CMenu* menu = GetMenu())
        menu->EnableMenuItem(ID_FILE_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    m_isOpen = 1;
    ForgetFindings();
    // A file whose first page cannot be read is not shown at all: it goes
    // again, and the window is left as a failed open leaves it. The cells
    // were not touched by the failed refresh.
    const CScopeGuard unopen(GUARD_ON_THROW, [this] {
        AbortState();
        m_path.Empty();
        if (CMenu* menu = GetMenu())
            menu->EnableMenuItem(ID_FILE_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        SetWindowText(m_baseCaption);
    });
    RefreshView();
}

int CByteGridDlg::CloseFile()
{
    if (!m_isOpen)
        return 1;
    // A failing close still leaves no file open: the window says so before
    // the failure is reported.
    const CScopeGuard showClosed(GUARD_ALWAYS, [this] {
        if (CMenu* menu = GetMenu())
            menu->EnableMenuItem(ID_FILE_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        SetWindowText(m_baseCaption);
        ClearSelection();
        ForgetFindings();
        RefreshView();
    });
    CloseState();
    return 0;
}

void CByteGridDlg::OnFileClose()
{
    if (m_isOpen == 1)
        CloseFile();
}

// Every typed byte is in the file already; the item stays grayed.
void CByteGridDlg::OnFileSave() {}

BOOL CByteGridDlg::DestroyWindow()
{
    if (m_isOpen) {
        // A failing close must not keep the window alive: it goes first,
        // then the failure is passed on to be reported.
        const CScopeGuard destroy(GUARD_ON_THROW, [this] { CDialog::DestroyWindow(); });
        CloseFile();
    }
    return CDialog::DestroyWindow();
}
