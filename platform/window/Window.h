// The window system's header for the other folders of the layer (and its
// own parts): window records, dispatch, painting, top-level surfaces, input,
// timers, menus and icons. Toolkit types appear only as forward declarations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/WindowRecord.h"

class CDC;
class QAction;
class QIcon;
class QImage;
class QPainter;
class QWidget;
class QWindow;

namespace platform_internal {

// ---- Dispatch.cpp: the one road into a window procedure.

// Calls the window's procedure (its CWnd's WindowProc, else its class
// procedure). What a handler lets out is reported here (a CException with
// its ReportError, anything else with the generic box) and the call
// answers 0: nothing throws past it.
LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs work that enters the layer from the toolkit, catching as above.
void RunGuarded(const std::function<void()>& work);
// The message being handled by a window procedure for hwnd, innermost
// first; false when none is.
bool CurrentMessage(HWND hwnd, MSG* msg);
// Offers an input or queued message to PreTranslateMessage from its
// window up to the top-level window, then dispatches it. Returns false
// when it was consumed (or its window is gone).
bool DeliverMessage(MSG& msg);
void PostToQueue(const MSG& msg);
bool QueueIsEmpty();
void SchedulePaintPass();
bool PaintPassPending();

// ---- CWndLifecycle.cpp: window lifecycle and state, by handle.
HWND CreateWindowRecord(CWnd* wnd, DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                        const RECT& rect, HWND parent, UINT id, HMENU menu);
BOOL DestroyHandle(HWND hwnd);
// Both answer the previous state.
bool ShowHandle(HWND hwnd, bool show);
bool EnableHandle(HWND hwnd, bool enable);
// rect: the new outer rectangle, as CWnd::MoveWindow takes it.
void MoveHandle(HWND hwnd, const RECT& rect, bool repaint);

// ---- Painting.cpp
void InvalidateWindow(WindowRecord* rec, const RECT* clientRect, bool erase);
// The part of the parent's client area that rec covers (or covered).
void InvalidateParentArea(WindowRecord* rec);
// rec and its visible descendants, erase included (a window being shown).
void InvalidateShownTree(WindowRecord* rec);
void ValidateWindow(WindowRecord* rec, const RECT* clientRect);
// Paints rec alone (not its children) into the image now.
void PaintOne(WindowRecord* rec);
// Paints rec (when invalid) and its invalid showing descendants into the
// image now.
void UpdateNow(WindowRecord* rec);
// Paints every invalid showing window of every top-level, then asks each
// changed surface for its one flush.
void PaintPass();
// Sets up dc to draw into rec's client area (clipped to its update region
// while it is invalid); false when rec has no image to draw into. EndPaint
// undoes it.
bool BeginPaint(WindowRecord* rec, CDC& dc);
// BeginPaint as a window procedure calls it: set up, then the erase when
// one is due (WM_ERASEBKGND with dc, clipped like the paint), then the
// update region validated.
bool BeginWindowPaint(WindowRecord* rec, CDC& dc);
void EndPaint(CDC& dc);

// ---- Surface.cpp: the toolkit side of top-level windows.
void CreateTopLevel(WindowRecord* rec);
void DestroyTopLevel(WindowRecord* rec);
// Teardown.cpp: before the toolkit's application object is deleted, outside
// every event: destroys the windows left and deletes the widgets of
// destroyed ones, which wait for a deferred delete.
void EndWindows();
// From the record's rectangle to the toolkit widgets and the image.
void SyncTopGeometry(WindowRecord* rec);
// Gives the surface of top new pixels at a ratio, as a move to a screen
// of that scale calls for, and marks every window in it for a paint.
void SetTopScale(WindowRecord* top, double devicePixelRatio);
void ShowTopLevel(WindowRecord* rec, bool show);
void SetTopTitle(WindowRecord* rec);
void SetTopEnabled(WindowRecord* rec, bool enabled);
// The toolkit's window modality (over the owner), set before showing.
void SetTopModal(WindowRecord* rec, bool modal);
void SetTopIcon(WindowRecord* rec);
void SetTopMenuBar(WindowRecord* rec, QWidget* menuBar);
QPainter* TopPainter(WindowRecord* top);
// What every window of a top-level window paints with: the painter, begun
// on the image, and the image's pixel ratio.
struct PaintTarget {
    QPainter* painter = nullptr;
    QImage* image = nullptr;
    double dpr = 1.0;
};
// TopPainter and TopImage in one; false when top has nothing to paint into.
bool TopPaintTarget(WindowRecord* top, PaintTarget* target);
// Counts the ends of top-level windows' painters: a painter kept from
// before is still begun while the count has not moved.
extern unsigned g_paintersEnded;
// Asks for the surface to reach the screen at the next turn: the whole of
// it, or the part that changed (surface coordinates).
void RequestFlush(WindowRecord* top);
void RequestFlush(WindowRecord* top, const RECT& changed);
bool FlushPending(WindowRecord* top);
QImage* TopImage(WindowRecord* top);
QWidget* TopWidget(WindowRecord* top);
QWidget* SurfaceWidget(WindowRecord* top);
int TopFlushCount(WindowRecord* top);
// Pixels (client area units) that the last flush sent to the screen.
long TopLastFlushArea(WindowRecord* top);
// Gives a top-level window the keyboard again after a modal window owned
// by it has gone: without a window manager nothing else does.
void ReactivateTopLevel(HWND hwnd);
// The move a top-level window is owed for a pointer that a closing window
// uncovered while it was disabled, given from the event loop once it takes
// input again.
void GiveOwedPointerMove(HWND hwnd);
// The application's main window (null when there is none): it owns the
// boxes and dialogs that have no window of their own. The application
// object says where it keeps it.
void SetMainWindowLookup(CWnd* (*lookup)());
CWnd* MainWindow();
// The toolkit widget that owns boxes shown for a window: its top-level
// window's, else the main window's.
QWidget* OwnerWidgetOf(HWND hwnd);

// ---- InputRouting.cpp
void RouteMouse(HWND top, UINT message, int x, int y, UINT keyFlags);
// A key of a top-level window, to its focus window (else the top-level
// window): the key message, then, for a key-down that was not consumed,
// its text as characters.
void RouteKey(HWND top, bool down, UINT vk, bool autoRepeat, const std::u32string& text, UINT modifiers);
void SetModifierState(UINT modifiers);  // MK_SHIFT, MK_CONTROL, ALT bit
HWND FocusWindow();
void SetFocusWindow(HWND hwnd);
HWND CaptureWindow();
void SetCaptureWindow(HWND hwnd);
// Focus, capture and timers let go of a window being destroyed, hidden or
// disabled.
void ForgetInputOf(WindowRecord* rec);
void KillTimersOf(HWND hwnd);
// SetTimer and KillTimer of a window (Timers.cpp).
std::uintptr_t StartTimer(HWND hwnd, std::uintptr_t id, UINT elapse);
bool StopTimer(HWND hwnd, std::uintptr_t id);
// The toolkit timer objects that exist, those not yet deleted included.
int TimerObjectCount();
constexpr UINT kAltModifier = 0x10000;

// ---- KeyMap.cpp
UINT VkFromQtKey(int qtKey);
int QtKeyFromVk(UINT vk);

// ---- CMenu.cpp
HMENU LoadMenuFromTemplate(UINT menuId);
// Builds the menu bar of a top-level window from its menu.
void AttachMenu(WindowRecord* rec, HMENU menu);
void DestroyMenuTree(HMENU menu);
// Keyboard menu mode on a top-level window's menu bar: its first title
// highlighted, its menu not yet open (F10).
void EnterMenuMode(HWND top);
// The toolkit action of a command item (tests); null when there is none.
QAction* ActionOf(HMENU menu, UINT commandId);

// ---- ReaddressedXEvents.cpp
// Gives a menu's late focus-in to the window that had the focus, and keys
// for a window of ours destroyed since to the window that has it now.
void WatchReaddressedXEvents();
// Gives the X keyboard focus to a shown top-level window ahead of the
// requests that follow: a box about to hide hands it to its owner. Nothing
// off X.
void HandKeyboardFocusTo(QWindow* window);

// ---- Icons.cpp
HICON LoadIconResource(UINT id);
QIcon IconOf(HICON icon);

// ---- CWndLifecycle.cpp: what assistive technology is told about the windows.

// A change of the window system that a reader may need to hear about.
enum class AccessChange { Created, Destroyed, Shown, Hidden, Focused, TextChanged, EnabledChanged };
// Who hears the changes: set by accessibility/ once a reader listens or
// accessible objects have been handed out, null before. While it is null
// a change costs this one test and builds nothing.
extern void (*g_accessListener)(AccessChange change, HWND hwnd);
inline void NotifyAccessibility(AccessChange change, HWND hwnd)
{
    if (g_accessListener)
        g_accessListener(change, hwnd);
}
// Called as each top-level window is made, the toolkit's application
// running: accessibility/ installs its factory of accessible objects then.
extern void (*g_topLevelCreatedHook)();

}  // namespace platform_internal
