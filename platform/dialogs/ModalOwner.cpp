// What a modal window does to its owner, as on the reference system: the
// owner takes no input while it runs, and has its focus back afterwards.
#include "platform/dialogs/ModalBoxes.h"

#include "platform/window/Layer.h"

namespace platform_internal {

ModalOwner::ModalOwner(HWND owner)
{
    WindowRecord* rec = RootOf(Record(owner));
    if (!rec)
        return;
    m_owner = rec->handle;
    m_focus = FocusWindow();
    if (rec->Enabled()) {
        EnableHandle(m_owner, false);
        m_disabled = true;
    }
}

ModalOwner::~ModalOwner()
{
    if (!Record(m_owner))
        return;
    if (m_disabled)
        EnableHandle(m_owner, true);
    ReactivateTopLevel(m_owner);
    if (Record(m_focus))
        SetFocusWindow(m_focus);
}

}  // namespace platform_internal
