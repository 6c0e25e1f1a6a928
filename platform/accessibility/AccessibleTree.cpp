// The accessible tree: one object per window a reader has asked about,
// the children, texts and rectangles it reads, all taken from the window
// records at the moment of asking.
#include <QAccessible>
#include <QWidget>

#include <unordered_map>

#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/AccessibleWindow.h"
#include "platform/public/CodePage.h"
#include "platform/public/CWnd.h"
#include "platform/testing/Seam.h"

namespace platform_internal {

namespace {

// The objects handed out, by window; the toolkit's cache owns them.
std::unordered_map<HWND, QAccessible::Id>& Objects()
{
    // The map holds ids rather than pointers, so an object the toolkit has already dropped is
    // looked up as null instead of being reached through a dangling pointer.
    static std::unordered_map<HWND, QAccessible::Id> objects;
    return objects;
}

// Count, index and hit test share this one check; if they differed, an index taken from one would
// name another window in the next.
bool Readable(const WindowRecord* rec) { return rec->Visible() && !rec->destroying; }

}  // namespace

QAccessibleInterface* ExistingAccessibleOf(HWND hwnd)
{
    const auto it = Objects().find(hwnd);
    return it == Objects().end() ? nullptr : QAccessible::accessibleInterface(it->second);
}

void ForgetAccessibleObject(HWND hwnd)
{
    auto& objects = Objects();
    const auto it = objects.find(hwnd);
    if (it == objects.end())
        return;
    const QAccessible::Id id = it->second;
    // The entry goes first, so a lookup of this window during the deletion finds nothing.
    objects.erase(it);
    // The toolkit may have deleted the object already, in which case only the entry had to go.
    if (QAccessible::accessibleInterface(id))
        QAccessible::deleteAccessibleInterface(id);
}

bool HasAccessibleObjects() { return !Objects().empty(); }

QAccessibleInterface* AccessibleOf(HWND hwnd)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec || rec->destroying)
        return nullptr;
    if (rec->IsTopLevel()) {
        QWidget* widget = TopWidget(rec);
        // The toolkit finds or makes this object through the installed factory, so top-level
        // windows have no entry in Objects().
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }
    auto& objects = Objects();
    // An entry whose object the toolkit has dropped falls through, and the new object's id
    // overwrites the old one below.
    if (const auto it = objects.find(hwnd); it != objects.end())
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second))
            return iface;
    auto* iface = new AccessibleWindow(hwnd);
    // Registering hands the object to the toolkit's cache, which owns it from here on; it must be
    // deleted by id, as ForgetAccessibleObject does.
    objects[hwnd] = QAccessible::registerAccessibleInterface(iface);
    // From now on a window that goes must take its object along.
    HearChanges();
    return iface;
}

QAccessibleInterface* AccessibleSurfaceOf(const WindowRecord* top)
{
    QWidget* surface = SurfaceWidget(const_cast<WindowRecord*>(top));
    return surface ? QAccessible::queryAccessibleInterface(surface) : nullptr;
}

QAccessibleInterface* AccessibleParentOf(const WindowRecord* rec)
{
    if (!rec->parent)
        return nullptr;
    // The surface stands between a top-level window and its children, so that parent and child()
    // agree on the same tree.
    if (rec->parent->IsTopLevel())
        return AccessibleSurfaceOf(rec->parent);
    return AccessibleOf(rec->parent->handle);
}

int ReadableChildCount(const WindowRecord* rec)
{
    int n = 0;
    for (const WindowRecord* c : rec->children)
        n += Readable(c);
    return n;
}

WindowRecord* ReadableChild(const WindowRecord* rec, int index)
{
    if (index < 0)
        return nullptr;
    // The index is lowered only for readable children. With a hidden window, then A and B, index 1
    // passes the hidden one, drops to 0 at A and returns B.
    for (WindowRecord* c : rec->children)
        if (Readable(c) && index-- == 0)
            return c;
    return nullptr;
}

int ReadableIndexOf(const WindowRecord* rec, const WindowRecord* child)
{
    // The child may be null, since callers pass the record of a handle whose window may be gone.
    if (!child || child->parent != rec || !Readable(child))
        return -1;
    int index = 0;
    for (const WindowRecord* c : rec->children) {
        // Tested before counting, so the result is the number of readable children ahead of this
        // one, the inverse of ReadableChild.
        if (c == child)
            return index;
        index += Readable(c);
    }
    return -1;
}

// Looks at direct children only; deeper windows are reached by asking the object found for its own
// childAt.
WindowRecord* ReadableChildAt(const WindowRecord* rec, const QPoint& screen)
{
    // Later windows lie on top, as the hit test of the mouse has it.
    for (auto it = rec->children.rbegin(); it != rec->children.rend(); ++it)
        if (Readable(*it) && ScreenRectOf(*it).contains(screen))
            return *it;
    return nullptr;
}

QString NameOf(const WindowRecord* rec)
{
    const HWND hwnd = rec->handle;
    CString bytes;
    RunGuarded([&] {
        const int length = int(CallWindow(hwnd, WM_GETTEXTLENGTH, 0, 0));
        if (length <= 0)
            return;
        // One more than the length leaves room for the terminating zero, which WM_GETTEXT counts
        // in the size it is given.
        LPTSTR buffer = bytes.GetBuffer(length + 1);
        // A window that answers without writing leaves an empty string rather than whatever the
        // buffer held.
        buffer[0] = '\0';
        const int got = int(CallWindow(hwnd, WM_GETTEXT, WPARAM(length + 1), LPARAM(buffer)));
        // The window's own count is not taken beyond the length asked for: with a length of 5, an
        // answer of 9 is cut to 5 and one of -1 becomes 0.
        bytes.ReleaseBuffer(std::max(0, std::min(got, length)));
    });
    const std::string utf8 = DisplayTextToUtf8(bytes.GetString(), bytes.GetLength());
    QString name = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // Dropping the carriage return turns a CR LF pair into the single line feed that is kept.
    name.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u != u'\n' && (u < 0x20 || (u >= 0x7F && u < 0xA0));
    });
    // A line break parts lines; alone, or at an end, it parts nothing.
    while (name.startsWith(u'\n'))
        name.remove(0, 1);
    while (name.endsWith(u'\n'))
        name.chop(1);
    return name;
}

QString DescriptionOf(const WindowRecord* rec)
{
    QString description;
    for (HWND describer : rec->describedBy) {
        const WindowRecord* d = Record(describer);
        if (!d)
            continue;
        const QString name = NameOf(d);
        // Skipped before the blank is added, so an unnamed describer leaves no doubled or leading
        // blank.
        if (name.isEmpty())
            continue;
        if (!description.isEmpty())
            description += u' ';
        description += name;
    }
    return description;
}

QRect ScreenRectOf(const WindowRecord* rec)
{
    WindowRecord* root = RootOf(const_cast<WindowRecord*>(rec));
    if (rec == root) {
        QWidget* widget = TopWidget(root);
        return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
    }
    QWidget* surface = SurfaceWidget(root);
    if (!surface)
        return {};
    const RECT r = WindowRectInSurface(rec);
    // Built from a corner and a size because QRect counts a second corner as inside, while a
    // RECT's right and bottom lie outside: left 10 and right 30 give a width of 20.
    return QRect(surface->mapToGlobal(QPoint(r.left, r.top)), QSize(r.right - r.left, r.bottom - r.top));
}

void SendAccessibleEvent(QAccessibleEvent& event)
{
    ++platform_seam::AccessibleEventsBuilt();
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform_internal
