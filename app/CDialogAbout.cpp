/*
 * Sets the text before the window exists, and data exchange then carries it to the static control.
 * OK and Cancel both go to the handlers inherited from CDialog.
 */
#include "app/CDialogAbout.h"

#include "res/ResourceIds.h"

IMPLEMENT_DYNAMIC(CDialogAbout, CDialog)

CDialogAbout::CDialogAbout(CWnd* parent) : CDialog(IDD_ABOUT, parent)
{
    m_aboutText =
        "Varnel.\n\nВнимание! Изменения делает сразу в открытом файле! Операция Undo в данной "
        "версии невозможна.";
}

CDialogAbout::~CDialogAbout() = default;

BEGIN_MESSAGE_MAP(CDialogAbout, CDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

void CDialogAbout::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ABOUT_TEXT, m_aboutText);
}
