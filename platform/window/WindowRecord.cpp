/*
 * Makes, links and deletes window records, and looks up class procedures by name. NewRecord grows
 * the record table and the paint table in step and publishes their data pointers again, since the
 * header's inline lookups read through those pointers. AttachChild and DetachChild keep the parent
 * link, both child lists and the counts of invalid windows up the tree in agreement. Children have
 * to be deleted before their parent, and DeleteRecord empties a slot without removing it, so the
 * other handles keep their slots.
 */
#include "platform/window/WindowRecord.h"

#include "platform/base/Base.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace platform_internal {

namespace {

// Slot i holds the record of handle kFirstHandle + 4 * (i + 1), or null
// once that window is gone. A slot costs a pointer for each window ever
// made; the program makes its windows once.
std::vector<WindowRecord*>& Table()
{
    // Made on first use and not deleted, so it can still be used while static objects are being
    // destroyed.
    static auto* table = new std::vector<WindowRecord*>;
    return *table;
}

std::vector<HWND>& TopLevels()
{
    static auto* list = new std::vector<HWND>;
    return *list;
}

std::vector<std::uint8_t>& PaintTable()
{
    static auto* table = new std::vector<std::uint8_t>;
    return *table;
}

std::string ClassKey(const char* name)
{
    std::string key = name ? name : "";
    // Upper case makes "Edit" and "EDIT" one key. The cast matters because toupper is undefined
    // for a negative char.
    for (char& c : key)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Filled during static initialisation by the registrars of the classes,
// each in the folder that holds its procedure.
std::map<std::string, ClassProc>& Classes()
{
    static auto* classes = new std::map<std::string, ClassProc>;
    return *classes;
}

ClassProc g_dialogClassProc = nullptr;

}  // namespace

WindowRecord** g_recordSlots = nullptr;
std::uint8_t* g_paintSlots = nullptr;
std::size_t g_invalidWindows = 0;
unsigned g_placeGeneration = 1;
std::uintptr_t g_lastHandle = kFirstHandle;
std::size_t g_handleSlots = 0;

std::set<ClassProc>& DoubleClickClasses()
{
    static auto* classes = new std::set<ClassProc>;
    return *classes;
}

void RegisterWindowClass(const char* className, ClassProc proc, unsigned flags)
{
    // A name registered again gets the new procedure. Double clicks are kept by procedure, not by
    // name, so two names with one procedure share that setting.
    Classes()[ClassKey(className)] = proc;
    if (flags & kClassDoubleClicks)
        DoubleClickClasses().insert(proc);
    if (flags & kClassDialog)
        g_dialogClassProc = proc;
}

// The first test keeps a null procedure from matching while no dialog class is registered.
bool IsDialogClass(ClassProc proc) { return proc && proc == g_dialogClassProc; }

bool ClassWantsDoubleClicks(ClassProc proc) { return DoubleClickClasses().count(proc) != 0; }

ClassProc FindWindowClass(const char* className)
{
    if (!className || !*className)
        return &DefaultWindowProc;
    auto it = Classes().find(ClassKey(className));
    return it == Classes().end() ? nullptr : it->second;
}

WindowRecord* NewRecord()
{
    auto* rec = new WindowRecord;
    Table().push_back(rec);
    // push_back may move the vector's storage, so the published pointer is taken anew after each
    // growth.
    g_recordSlots = Table().data();
    PaintTable().push_back(0);
    g_paintSlots = PaintTable().data();
    g_lastHandle += 4;
    // Has to precede SlotOf, which checks against it. The first record gets handle 0x10004, and
    // (0x10004 - 0x10004) >> 2 is slot 0.
    g_handleSlots = Table().size();
    rec->handle = reinterpret_cast<HWND>(g_lastHandle);
    rec->slot = SlotOf(rec->handle);
    VARNEL_ASSERT(rec->slot >= 0 && g_recordSlots[rec->slot] == rec);
    return rec;
}

void DeleteRecord(WindowRecord* rec)
{
    // Its children went first: a record left below would hold a parent
    // that is gone.
    VARNEL_ASSERT(rec->children.empty());
    // Done while the parent link still stands, so the ancestors' counts fall too. DetachChild
    // would not lower g_invalidWindows.
    SetInvalid(rec, false);
    VARNEL_ASSERT(rec->InvalidBelow() == 0);
    DetachChild(rec);
    const std::ptrdiff_t slot = SlotOf(rec->handle);
    VARNEL_ASSERT(slot >= 0 && Table()[std::size_t(slot)] == rec);
    if (slot >= 0) {
        Table()[std::size_t(slot)] = nullptr;
        PaintTable()[std::size_t(slot)] = 0;
    }
    auto& tops = TopLevels();
    tops.erase(std::remove(tops.begin(), tops.end(), rec->handle), tops.end());
    delete rec;
}

void AttachChild(WindowRecord* parent, WindowRecord* child)
{
    VARNEL_ASSERT(!child->parent);
    // No circle: the child is neither the parent nor above it.
    for (const WindowRecord* p = parent; p; p = p->parent)
        VARNEL_ASSERT(p != child);
    PlaceChanged();
    child->parent = parent;
    parent->children.push_back(child);
    parent->childHandles.push_back(child->handle);
    // The child brings its whole subtree: an invalid child with two invalid windows below it adds
    // 3 to each ancestor.
    const std::size_t invalid = (child->m_invalid ? 1 : 0) + child->m_invalidBelow;
    for (WindowRecord* p = parent; p && invalid; p = p->parent) {
        p->m_invalidBelow += invalid;
        MarkPaintPending(p);
    }
}

void DetachChild(WindowRecord* child)
{
    WindowRecord* parent = child->parent;
    if (!parent)
        return;
    PlaceChanged();
    const std::size_t invalid = (child->m_invalid ? 1 : 0) + child->m_invalidBelow;
    for (WindowRecord* p = parent; p && invalid; p = p->parent) {
        VARNEL_ASSERT(p->m_invalidBelow >= invalid);
        p->m_invalidBelow -= invalid;
        MarkPaintPending(p);
    }
    // A child is in its parent's list once, under its own handle.
    auto& siblings = parent->children;
    const auto gone = std::remove(siblings.begin(), siblings.end(), child);
    VARNEL_ASSERT(siblings.end() - gone == 1);
    siblings.erase(gone, siblings.end());
    auto& handles = parent->childHandles;
    const auto goneHandle = std::remove(handles.begin(), handles.end(), child->handle);
    VARNEL_ASSERT(handles.end() - goneHandle == 1);
    handles.erase(goneHandle, handles.end());
    child->parent = nullptr;
}

void AddTopLevel(HWND hwnd) { TopLevels().push_back(hwnd); }

const std::vector<HWND>& TopLevelWindows() { return TopLevels(); }

WindowRecord* RootOf(WindowRecord* rec)
{
    while (rec && rec->parent)
        rec = rec->parent;
    return rec;
}

bool IsShowing(const WindowRecord* rec)
{
    for (; rec; rec = rec->parent)
        if (!rec->Visible())
            return false;
    return true;
}

bool IsEnabledChain(const WindowRecord* rec)
{
    for (; rec; rec = rec->parent)
        if (!rec->Enabled())
            return false;
    return true;
}

RECT WindowRectInSurface(const WindowRecord* rec)
{
    if (rec->IsTopLevel()) {
        // A top-level window is measured in its own surface, so this starts at 0, 0 and leaves out
        // the menu bar.
        RECT c = ClientRectOf(rec);
        return c;
    }
    POINT o = ClientOriginInSurface(rec->parent);
    // With the parent's client origin at 10, 20, a rect of 5, 5, 25, 15 becomes 15, 25, 35, 35.
    return RECT{o.x + rec->rect.left, o.y + rec->rect.top, o.x + rec->rect.right, o.y + rec->rect.bottom};
}

POINT ClientOriginOnScreen(const WindowRecord* rec)
{
    const WindowRecord* root = RootOf(const_cast<WindowRecord*>(rec));
    POINT p = ClientOriginInSurface(rec);
    p.x += root->rect.left;
    // The surface starts below the menu bar: a root at 100, 50 with a bar of 20 puts surface point
    // 9, 10 at screen 109, 80.
    p.y += root->rect.top + MenuBarHeight(root);
    return p;
}

}  // namespace platform_internal
