/*
 * Shows an exception in a message box, with a general text when GetErrorMessage has none to give.
 */
#include "platform/public/CException.h"

#include <cstring>

#include "platform/public/CWinApp.h"

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    // A caller that ignores the answer still reads a terminated string.
    if (buffer && maxChars > 0)
        buffer[0] = '\0';
    return FALSE;
}

int CException::ReportError(UINT type, UINT messageId) const
{
    char text[1024];
    if (!GetErrorMessage(text, sizeof text))
        std::strcpy(text, "Произошла неизвестная ошибка.");
    return AfxMessageBox(text, type ? type : MB_ICONEXCLAMATION);
}
