// What the window tells when the open file and the view no longer agree:
// another program cut it short, deleted it or put another file under its
// name, or a write into it failed.
#include "mainwnd/CByteGridDlg.h"

void CByteGridDlg::NoteFindings(int found, FindingsOf finder)
{
    m_untoldFindings |= found;
    // Each byte refused because the file is gone is told; a refresh tells
    // it once until the file is back at its path.
    if (!(found & FILE_GONE) || finder == FOUND_BY_WRITE)
        m_goneTold = FALSE;
}

void CByteGridDlg::ForgetFindings()
{
    m_untoldFindings = FILE_SAME;
    m_goneTold = FALSE;
}

void CByteGridDlg::TellFindings()
{
    const int findings = m_untoldFindings;
    m_untoldFindings = FILE_SAME;
    CString text;
    if (findings & FILE_CUT_SHORT) {
        text.Format("Файл %s стал короче: байты за его новым концом не показываются и не записываются.",
                    m_path.GetString());
        MessageBox(text, "Предупреждение", MB_OK);
    }
    if ((findings & FILE_GONE) && !m_goneTold) {
        m_goneTold = TRUE;
        text.Format("Файл %s на диске больше не тот, что открыт для правки: его удалили или заменили. "
                    "Изменения в нём не записываются.",
                    m_path.GetString());
        MessageBox(text, "Ошибка", MB_OK);
    }
}

void CByteGridDlg::ShowFileByte(int column, int row)
{
    // When even that read fails, the byte as last read is the best guess.
    const int real = ReadCellByte(column, row);
    const BYTE value = real >= 0 ? BYTE(real) : m_page[PageIndex(column, row)];
    CString text;
    text.Format("%02X", value);
    CCellEdit& cell = m_hexEdits[column][row];
    // The program's own text is never reported as typed.
    cell.EnableNotify(FALSE);
    cell.SetWindowText(text);
    cell.EnableNotify(TRUE);
    // Both digits selected: the next key types the value afresh.
    cell.SendMessage(EM_SETSEL, 0, 2);
    cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
}
