// Layer-internal: the record behind every window handle, and the handle
// table. Handles are never reused, so a handle of a destroyed window stays
// dead (Record returns null for it). A handle is an index into the table,
// so finding a record costs a bounds check and a load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Base.h"
#include "platform/public/CString.h"
#include "platform/window/UpdateRegion.h"
#include "platform/window/WindowClass.h"

class CFont;
class CWnd;

namespace platform_internal {

struct TopLevel;  // the toolkit side of a top-level window (Surface.cpp)

// Where a window paints, in its top-level window's surface: worked out
// once and kept until anything that moves a window changes (PlaceChanged).
struct PaintPlace {
    unsigned generation = 0;  // of the places it was worked out in; 0: never
    RECT outer{};             // the window rectangle
    RECT visible{};           // the client area cut by the ancestors' (may be empty)
    POINT origin{};           // of the client area
    bool childInside = false;  // a visible child meets the visible area
    bool cell = false;         // all of it visible, no child in it, small enough to keep its pictures
};

struct WindowRecord {
    // Pointers first, then the 4-byte fields, then the flags: a grid has
    // hundreds of records, and padding between mixed fields cost a tenth
    // of each.
    HWND handle = nullptr;
    std::ptrdiff_t slot = -1;  // SlotOf(handle), kept: marking a paint asks for it up the tree
    WindowRecord* parent = nullptr;  // null for a top-level window
    HWND owner = nullptr;            // a top-level window's owner
    std::vector<WindowRecord*> children;  // in creation order
    std::vector<HWND> childHandles;       // the same children; changed only with them
    CString text;
    HFONT font = nullptr;
    ClassProc proc = nullptr;
    CWnd* wnd = nullptr;     // the attached object
    CWnd* ownedWnd = nullptr;  // an object the layer made and deletes
    CFont* ownedFont = nullptr;  // a dialog's template font
    UpdateRegion update;  // client coordinates, meaningful while invalid
    TopLevel* top = nullptr;  // only for top-level windows
    HMENU menu = nullptr;
    HICON icons[2]{};
    HWND describedBy[2]{};     // whose texts describe it to a reader
    PaintPlace place;          // read through PlaceOf (Painting.cpp)
    RECT rect{};  // outer rectangle: parent client coordinates, top-level: screen
    DWORD style = 0;  // WS_VISIBLE and WS_DISABLED are the live state
    DWORD exStyle = 0;
    UINT id = 0;
    unsigned invalidations = 0;  // counts InvalidateWindow calls
    int menuHeight = 0;       // of a top-level window's menu bar (Surface.cpp sets it)
    bool dialogClass = false;
    bool erase = false;
    bool destroying = false;   // WM_DESTROY sent or being sent
    bool destroyCall = false;  // its own DestroyHandle is sending WM_DESTROY

    bool IsTopLevel() const { return parent == nullptr; }
    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (style & WS_DISABLED) == 0; }
    bool HasBorder() const { return parent != nullptr && (style & WS_BORDER) != 0; }
    // Has an update region waiting to be painted.
    bool Invalid() const { return m_invalid; }
    // Invalid windows among the descendants.
    std::size_t InvalidBelow() const { return m_invalidBelow; }

private:
    // Changed only where the counts up the tree change with them.
    bool m_invalid = false;
    std::size_t m_invalidBelow = 0;
    friend void SetInvalid(WindowRecord* rec, bool invalid);
    friend void AttachChild(WindowRecord* parent, WindowRecord* child);
    friend void DetachChild(WindowRecord* child);
};

// The table behind Record: slot i holds handle kFirstHandle + 4 * (i + 1).
inline constexpr std::uintptr_t kFirstHandle = 0x10000;
extern WindowRecord** g_recordSlots;
extern std::uintptr_t g_lastHandle;
extern std::size_t g_handleSlots;  // slots in the table, one for each handle made

// A handle's slot, or g_handleSlots or more for anything that is not a
// handle made: one below the first wraps to a large number, a stray low
// bit is rotated to the top, and one past the last is past the table.
// Asked for by every message and paint, it is one compare.
inline std::size_t UncheckedSlotOf(HWND hwnd)
{
    const auto h = reinterpret_cast<std::uintptr_t>(hwnd) - (kFirstHandle + 4);
    constexpr int kBits = int(sizeof(std::uintptr_t) * 8);
    return std::size_t((h >> 2) | (h << (kBits - 2)));
}

inline std::ptrdiff_t SlotOf(HWND hwnd)
{
    const std::size_t slot = UncheckedSlotOf(hwnd);
    return slot < g_handleSlots ? std::ptrdiff_t(slot) : -1;
}

inline WindowRecord* Record(HWND hwnd)
{
    const std::size_t slot = UncheckedSlotOf(hwnd);
    return slot < g_handleSlots ? g_recordSlots[slot] : nullptr;
}

// The generation of every window's place: a move, a resize, a show or hide,
// a change of parent or of a top-level window's surface or menu bar makes
// every kept place out of date. Such changes are rare beside paints.
extern unsigned g_placeGeneration;
inline void PlaceChanged()
{
    if (++g_placeGeneration == 0)  // 0 marks a place never worked out
        g_placeGeneration = 1;
}

// Beside each slot: whether the window or one below it is invalid, so that
// a paint pass passes over the hundreds of children of a dialog without
// reading their records. A typed digit or the cell under a moving pointer
// repaints one cell of hundreds: a quarter fewer instructions so than
// walking them all. A Page Down, which repaints them all, costs the same.
extern std::uint8_t* g_paintSlots;
inline bool PaintPendingIn(HWND hwnd)
{
    const std::size_t slot = UncheckedSlotOf(hwnd);
    return slot < g_handleSlots && g_paintSlots[slot] != 0;
}

// How many live windows are invalid: a paint pass with none to paint does
// not walk the trees. Every change of a record's flag goes through
// SetInvalid, which keeps the counts of the ancestors as well.
extern std::size_t g_invalidWindows;
inline void MarkPaintPending(const WindowRecord* rec)
{
    g_paintSlots[rec->slot] = rec->Invalid() || rec->InvalidBelow() != 0;
}
inline void SetInvalid(WindowRecord* rec, bool invalid)
{
    if (rec->m_invalid == invalid)
        return;
    VARNEL_ASSERT(invalid || g_invalidWindows > 0);
    rec->m_invalid = invalid;
    invalid ? ++g_invalidWindows : --g_invalidWindows;
    MarkPaintPending(rec);
    for (WindowRecord* p = rec->parent; p; p = p->parent) {
        VARNEL_ASSERT(invalid || p->m_invalidBelow > 0);
        invalid ? ++p->m_invalidBelow : --p->m_invalidBelow;
        MarkPaintPending(p);
    }
}
WindowRecord* NewRecord();
void DeleteRecord(WindowRecord* rec);
// The only changes of a parent's children: the counts of invalid windows
// up the tree go with them.
void AttachChild(WindowRecord* parent, WindowRecord* child);
void DetachChild(WindowRecord* child);
WindowRecord* RootOf(WindowRecord* rec);
// The live top-level windows, in creation order.
const std::vector<HWND>& TopLevelWindows();
void AddTopLevel(HWND hwnd);

// Visible with every ancestor visible.
bool IsShowing(const WindowRecord* rec);
// Enabled with every ancestor enabled.
bool IsEnabledChain(const WindowRecord* rec);

// Geometry, in the top-level window's surface (client) coordinates.
int MenuBarHeight(const WindowRecord* top);
// Inline: every paint asks for them, up the parents.
inline RECT ClientRectOf(const WindowRecord* rec)  // origin 0, 0
{
    LONG w = rec->rect.right - rec->rect.left;
    LONG h = rec->rect.bottom - rec->rect.top;
    if (rec->IsTopLevel())
        h -= rec->menuHeight;
    else if (rec->HasBorder())
        w -= 2, h -= 2;
    return RECT{0, 0, w > 0 ? w : 0, h > 0 ? h : 0};
}
inline POINT ClientOriginInSurface(const WindowRecord* rec)
{
    POINT p{0, 0};
    for (; rec && rec->parent; rec = rec->parent) {
        p.x += rec->rect.left;
        p.y += rec->rect.top;
        if (rec->HasBorder())
            ++p.x, ++p.y;
    }
    return p;
}
RECT WindowRectInSurface(const WindowRecord* rec);  // child windows
POINT ClientOriginOnScreen(const WindowRecord* rec);

// The class procedure registered for a class name (null when unknown).
ClassProc FindWindowClass(const char* className);

}  // namespace platform_internal
