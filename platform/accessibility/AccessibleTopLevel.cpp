/*
 * Answers a reader about the two toolkit widgets of a top-level window, starting from the
 * toolkit's own answers and correcting them from the window record. Both objects keep the handle
 * and look the record up at the time of asking; without a record the surface has no children and
 * the toolkit's state stands. For its children the surface lets the tree functions pick a record,
 * which AccessibleOf turns into an object.
 */
#include "platform/accessibility/AccessibleTopLevel.h"

#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/AccessibleWindow.h"

namespace platform_internal {

AccessibleTopWindow::AccessibleTopWindow(QWidget* widget, HWND hwnd, bool dialog)
    : QAccessibleWidget(widget, dialog ? QAccessible::Dialog : QAccessible::Window), m_hwnd(hwnd)
{
}

QAccessible::State AccessibleTopWindow::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (const WindowRecord* rec = Record(m_hwnd); rec && !rec->Enabled())
        s.disabled = true;
    return s;
}

AccessibleSurface::AccessibleSurface(QWidget* widget, HWND hwnd)
    : QAccessibleWidget(widget, QAccessible::Client), m_hwnd(hwnd)
{
}

QAccessibleInterface* AccessibleSurface::childAt(int x, int y) const
{
    const WindowRecord* rec = Record(m_hwnd);
    WindowRecord* child = rec ? ReadableChildAt(rec, QPoint(x, y)) : nullptr;
    return child ? AccessibleOf(child->handle) : nullptr;
}

QAccessibleInterface* AccessibleSurface::child(int index) const
{
    const WindowRecord* rec = Record(m_hwnd);
    WindowRecord* child = rec ? ReadableChild(rec, index) : nullptr;
    return child ? AccessibleOf(child->handle) : nullptr;
}

int AccessibleSurface::childCount() const
{
    const WindowRecord* rec = Record(m_hwnd);
    return rec ? ReadableChildCount(rec) : 0;
}

int AccessibleSurface::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* window = dynamic_cast<const AccessibleWindow*>(child);
    const WindowRecord* rec = Record(m_hwnd);
    return window && rec ? ReadableIndexOf(rec, Record(window->Handle())) : -1;
}

QAccessibleInterface* AccessibleSurface::focusChild() const
{
    const HWND focus = FocusWindow();
    const WindowRecord* f = Record(focus);
    // A focus window without a parent is a top-level window itself, and one under another root
    // belongs to another surface; both are left to the toolkit. The object returned is the focused
    // window at whatever depth, not the surface's direct child above it.
    if (f && f->parent && RootOf(const_cast<WindowRecord*>(f))->handle == m_hwnd)
        return AccessibleOf(focus);
    return QAccessibleWidget::focusChild();
}

QAccessible::State AccessibleSurface::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (const WindowRecord* rec = Record(m_hwnd); rec && !rec->Enabled())
        s.disabled = true;
    return s;
}

}  // namespace platform_internal
