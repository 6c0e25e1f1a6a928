// CWnd: what assistive technology reads besides the window's own text.
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

using namespace platform_internal;

void CWnd::SetAccessibleDescribedBy(const CWnd* first, const CWnd* second)
{
    if (WindowRecord* rec = Record(m_hWnd)) {
        rec->describedBy[0] = first ? first->m_hWnd : nullptr;
        rec->describedBy[1] = second ? second->m_hWnd : nullptr;
    }
}
