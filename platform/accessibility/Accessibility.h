// Layer-internal: how the layer's windows appear to assistive technology.
// A top-level window is its toolkit widget, the surface is its client
// area, and every visible window of the tree is an accessible object of
// its own under the surface, made when a reader first asks for it.
#pragma once

#include <QRect>
#include <QString>

#include "platform/window/Window.h"

class QAccessibleEvent;
class QAccessibleInterface;
class QPoint;

namespace platform_internal {

// The accessible object of a live window: a top-level window's is its
// toolkit widget's, a child window's is the layer's own. Null for a dead
// window or one being destroyed.
QAccessibleInterface* AccessibleOf(HWND hwnd);
// The accessible parent of a child window: its parent window's object, or
// the surface for a child of the top-level window.
QAccessibleInterface* AccessibleParentOf(const WindowRecord* rec);
QAccessibleInterface* AccessibleSurfaceOf(const WindowRecord* top);
// The object of a window that is going, if one was handed out; it is
// deleted, and the window is forgotten.
QAccessibleInterface* ExistingAccessibleOf(HWND hwnd);
void ForgetAccessibleObject(HWND hwnd);
bool HasAccessibleObjects();

// The windows a reader sees under rec: its visible children, in creation
// order, those being destroyed left out.
int ReadableChildCount(const WindowRecord* rec);
WindowRecord* ReadableChild(const WindowRecord* rec, int index);
int ReadableIndexOf(const WindowRecord* rec, const WindowRecord* child);
// The topmost of them at a screen point, or null.
WindowRecord* ReadableChildAt(const WindowRecord* rec, const QPoint& screen);

// The window text as it is drawn: read through WM_GETTEXT, so a control
// that keeps its text itself can answer, decoded as the layer decodes a
// text for drawing, control characters (which draw as blanks) left out,
// line breaks kept between lines.
QString NameOf(const WindowRecord* rec);
// The names of the windows that describe rec, joined by a blank.
QString DescriptionOf(const WindowRecord* rec);
// The window's outer rectangle on the screen.
QRect ScreenRectOf(const WindowRecord* rec);

// Installs the layer's factory of accessible objects; once is enough.
void InstallAccessibility();
// Tells a reader the window system's changes (AccessibilityEvents.cpp).
void AccessibilityChanged(AccessChange change, HWND hwnd);
// From now on every change is told, whether a reader listens or not.
void HearChanges();

// Hands an event to the toolkit, and counts it for the tests.
void SendAccessibleEvent(QAccessibleEvent& event);

}  // namespace platform_internal
