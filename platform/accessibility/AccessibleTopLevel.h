// Layer-internal: the accessible objects of a top-level window's two
// toolkit widgets. The window reads its caption from the toolkit and its
// enabled state from the layer's record (the layer, not the toolkit,
// disables the owner of a modal box); the surface is the client area, with
// the visible windows of the tree as its children.
#pragma once

#include <QAccessibleWidget>

#include "platform/public/WinTypes.h"

namespace platform_internal {

class AccessibleTopWindow : public QAccessibleWidget {
public:
    AccessibleTopWindow(QWidget* widget, HWND hwnd, bool dialog);
    QAccessible::State state() const override;

private:
    HWND m_hwnd;
};

class AccessibleSurface : public QAccessibleWidget {
public:
    AccessibleSurface(QWidget* widget, HWND hwnd);

    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

private:
    HWND m_hwnd;
};

}  // namespace platform_internal
