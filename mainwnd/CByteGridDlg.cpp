#include "mainwnd/CByteGridDlg.h"

#include "app/CDialogAbout.h"
#include "controls/CellMessages.h"
#include "platform/public/CWinApp.h"
#include "res/ResourceIds.h"

CByteGridDlg::CByteGridDlg(CWnd* parent)
    : CDialog(IDD_BYTEGRID_DIALOG, parent),
      m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
      m_gridOrigin{0, 0},
      m_untoldFindings(FILE_SAME),
      m_goneTold(FALSE),
      m_encoding(0)
{
}

CByteGridDlg::~CByteGridDlg()
{
    // The modal loop destroys the window; a dialog used without it must
    // not outlive its child windows' objects.
    if (m_hWnd == nullptr)
        return;
    // A destructor has no one to report a failing close to; the window
    // is gone either way.
    try {
        DestroyWindow();
    } catch (...) {
    }
}

BEGIN_MESSAGE_MAP(CByteGridDlg, CDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_CELL_EDIT_HOVER, OnCellEditHover)
    ON_MESSAGE(WM_CELL_EDIT_CHANGED, OnCellEditChanged)
    ON_MESSAGE(WM_CELL_LABEL_HOVER, OnCellLabelHover)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_ENCODING_WIN, OnEncodingWin)
    ON_COMMAND(ID_ENCODING_DOS, OnEncodingDos)
    ON_COMMAND(ID_HELP_ABOUT, OnHelpAbout)
END_MESSAGE_MAP()

void CByteGridDlg::OnEncodingWin()
{
    SetEncoding(0);
}

void CByteGridDlg::OnEncodingDos()
{
    SetEncoding(1);
}

void CByteGridDlg::OnHelpAbout()
{
    CDialogAbout about;
    about.DoModal();
}
