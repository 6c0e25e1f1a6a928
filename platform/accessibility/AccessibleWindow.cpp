/*
 * Answers a reader about one child window, looking its record up at the time of asking. Questions
 * about the tree go through the shared tree functions, and the records they pick come back as
 * objects from AccessibleOf. For an edit, the control counts bytes while the reader counts QString
 * characters, so the caret, the selection and character boxes pass through ToOffset and ToBytePos.
 * A selection the reader makes goes to the control as EM_SETSEL, and the text last announced is
 * kept as the old half of the next text event.
 */
#include "platform/accessibility/AccessibleWindow.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string_view>

#include "platform/accessibility/Accessibility.h"
#include "platform/syscontrols/SysControls.h"
#include "platform/public/CodePage.h"

namespace platform_internal {

namespace {

// An edit holds its own text; the record has only what it was made with.
std::string_view TextOf(HWND hwnd, const WindowRecord* rec)
{
    // The view owns no bytes, so callers must use it at once, before anything can change the text
    // or destroy the window.
    std::string_view text;
    if (!EditTextOf(hwnd, &text))
        text = rec->text.str();
    return text;
}

}  // namespace

AccessibleWindow::AccessibleWindow(HWND hwnd) : m_hwnd(hwnd)
{
    // The text at creation is the baseline for text events: AnnounceText stays silent until the
    // text differs from it, and AnnounceFocus renews it.
    if (IsEdit())
        m_announced = DisplayText();
}

WindowRecord* AccessibleWindow::Rec() const { return Record(m_hwnd); }

bool AccessibleWindow::IsEdit() const
{
    // Only the success of the query matters here; the positions are thrown away.
    int anchor = 0, caret = 0;
    return EditSelectionOf(m_hwnd, &anchor, &caret);
}

bool AccessibleWindow::isValid() const { return Rec() != nullptr; }

QWindow* AccessibleWindow::window() const
{
    QWidget* top = TopWidget(RootOf(Rec()));
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleWindow::focusChild() const
{
    const HWND focus = FocusWindow();
    const WindowRecord* rec = Rec();
    // Climbs from the focus window until one has this window as its parent, so focus at any depth
    // below counts, but focus on this window itself gives null. The test of rec is needed because
    // a top-level window's null parent would otherwise equal a null record.
    for (const WindowRecord* f = Record(focus); rec && f; f = f->parent)
        if (f->parent == rec)
            return AccessibleOf(focus);
    return nullptr;
}

QAccessibleInterface* AccessibleWindow::childAt(int x, int y) const
{
    const WindowRecord* rec = Rec();
    WindowRecord* child = rec ? ReadableChildAt(rec, QPoint(x, y)) : nullptr;
    return child ? AccessibleOf(child->handle) : nullptr;
}

QAccessibleInterface* AccessibleWindow::parent() const
{
    const WindowRecord* rec = Rec();
    return rec ? AccessibleParentOf(rec) : nullptr;
}

QAccessibleInterface* AccessibleWindow::child(int index) const
{
    const WindowRecord* rec = Rec();
    WindowRecord* child = rec ? ReadableChild(rec, index) : nullptr;
    return child ? AccessibleOf(child->handle) : nullptr;
}

int AccessibleWindow::childCount() const
{
    const WindowRecord* rec = Rec();
    return rec ? ReadableChildCount(rec) : 0;
}

int AccessibleWindow::indexOfChild(const QAccessibleInterface* child) const
{
    // An object of another kind, such as a toolkit widget's, fails the cast and is reported as no
    // child.
    const auto* window = dynamic_cast<const AccessibleWindow*>(child);
    const WindowRecord* rec = Rec();
    return window && rec ? ReadableIndexOf(rec, Record(window->Handle())) : -1;
}

QString AccessibleWindow::text(QAccessible::Text t) const
{
    const WindowRecord* rec = Rec();
    if (!rec)
        return {};
    switch (t) {
    case QAccessible::Name:
        return NameOf(rec);
    case QAccessible::Description:
        return DescriptionOf(rec);
    case QAccessible::Value:
        return IsEdit() ? DisplayText() : QString();
    default:
        return {};
    }
}

QRect AccessibleWindow::rect() const
{
    const WindowRecord* rec = Rec();
    return rec ? ScreenRectOf(rec) : QRect();
}

QAccessible::Role AccessibleWindow::role() const
{
    const WindowRecord* rec = Rec();
    if (!rec)
        return QAccessible::NoRole;
    // Being an edit is decided before the record's dialog flag; a window that is neither reads as
    // static text.
    if (IsEdit())
        return QAccessible::EditableText;
    if (rec->dialogClass)
        return QAccessible::Dialog;
    return QAccessible::StaticText;
}

QAccessible::State AccessibleWindow::state() const
{
    QAccessible::State s;
    const WindowRecord* rec = Rec();
    if (!rec) {
        s.invalid = true;
        return s;
    }
    // The whole chain counts, so a window of a disabled top-level window
    // (the owner of a modal box) reads as disabled too.
    s.disabled = !IsEnabledChain(rec);
    s.invisible = !IsShowing(rec);
    const bool edit = IsEdit();
    // An edit counts as focusable even without WS_TABSTOP; other windows need that style.
    s.focusable = edit || (rec->style & WS_TABSTOP) != 0;
    s.focused = FocusWindow() == m_hwnd;
    if (edit) {
        s.editable = true;
        s.selectableText = true;
    }
    return s;
}

void* AccessibleWindow::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface && IsEdit())
        return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
}

QString AccessibleWindow::DisplayText() const
{
    const WindowRecord* rec = Rec();
    if (!rec)
        return {};
    const std::string_view t = TextOf(m_hwnd, rec);
    const std::string utf8 = DisplayTextToUtf8(t.data(), int(t.size()));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A text that is not UTF-8 reads byte by byte, one character each.
int AccessibleWindow::ToOffset(int bytePos) const
{
    const WindowRecord* rec = Rec();
    if (!rec)
        return 0;
    const std::string_view t = TextOf(m_hwnd, rec);
    // Keeps the prefix read below within the text, whatever position the control reports.
    bytePos = std::clamp(bytePos, 0, int(t.size()));
    if (!IsValidUtf8(t.data(), int(t.size())))
        return bytePos;
    // The length of the decoded prefix is the offset. In a text of two-byte Cyrillic letters, byte
    // position 4 gives offset 2; a character outside the basic plane counts as 2, as QString
    // stores it.
    return int(QString::fromUtf8(t.data(), bytePos).size());
}

int AccessibleWindow::ToBytePos(int offset) const
{
    const WindowRecord* rec = Rec();
    if (!rec)
        return 0;
    const std::string_view t = TextOf(m_hwnd, rec);
    if (!IsValidUtf8(t.data(), int(t.size())))
        return std::clamp(offset, 0, int(t.size()));
    const QString shown = DisplayText();
    // The way back: the first characters are encoded again and their bytes counted, so offset 2 in
    // two-byte letters gives byte position 4. An offset past the end gives the length of the whole
    // text.
    return int(shown.left(std::clamp(offset, 0, int(shown.size()))).toUtf8().size());
}

void AccessibleWindow::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    int anchor = 0, caret = 0;
    *startOffset = *endOffset = 0;
    // An empty selection counts as none, in agreement with selectionCount, and the zeros set above
    // remain the answer.
    if (selectionIndex != 0 || !EditSelectionOf(m_hwnd, &anchor, &caret) || anchor == caret)
        return;
    *startOffset = ToOffset(std::min(anchor, caret));
    *endOffset = ToOffset(std::max(anchor, caret));
}

int AccessibleWindow::selectionCount() const
{
    int anchor = 0, caret = 0;
    return EditSelectionOf(m_hwnd, &anchor, &caret) && anchor != caret ? 1 : 0;
}

// A reader selects as a program does, with EM_SETSEL.
void AccessibleWindow::Select(int startOffset, int endOffset)
{
    if (!IsEdit())
        return;
    // Both ends are converted before the message is sent, since handling it may already change the
    // control.
    const WPARAM start = WPARAM(ToBytePos(startOffset));
    const LPARAM end = LPARAM(ToBytePos(endOffset));
    RunGuarded([&] { CallWindow(m_hwnd, EM_SETSEL, start, end); });
}

void AccessibleWindow::addSelection(int startOffset, int endOffset) { Select(startOffset, endOffset); }

void AccessibleWindow::removeSelection(int selectionIndex)
{
    // Selecting from the caret to the caret leaves an empty selection: with 2 to 5 selected and
    // the caret at 5, both ends become 5 and the caret stays put.
    if (selectionIndex == 0)
        setCursorPosition(cursorPosition());
}

void AccessibleWindow::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        Select(startOffset, endOffset);
}

int AccessibleWindow::cursorPosition() const
{
    int anchor = 0, caret = 0;
    return EditSelectionOf(m_hwnd, &anchor, &caret) ? ToOffset(caret) : 0;
}

void AccessibleWindow::setCursorPosition(int position) { Select(position, position); }

QString AccessibleWindow::text(int startOffset, int endOffset) const
{
    const QString shown = DisplayText();
    startOffset = std::clamp(startOffset, 0, int(shown.size()));
    // A negative end means the end of the text. The start is clamped first because std::clamp
    // needs its lower bound not above the upper; a start of 4 with an end of 2 then yields an
    // empty text.
    endOffset = endOffset < 0 ? int(shown.size()) : std::clamp(endOffset, startOffset, int(shown.size()));
    return shown.mid(startOffset, endOffset - startOffset);
}

int AccessibleWindow::characterCount() const { return IsEdit() ? int(DisplayText().size()) : 0; }

QRect AccessibleWindow::characterRect(int offset) const
{
    const WindowRecord* rec = Rec();
    RECT box{};
    // The control is asked by byte position, and an offset it has no box for gives an empty
    // rectangle.
    if (!rec || !EditCharacterBox(m_hwnd, ToBytePos(offset), &box))
        return {};
    QWidget* surface = SurfaceWidget(RootOf(const_cast<WindowRecord*>(rec)));
    if (!surface)
        return {};
    // The box is relative to the window's client area, so the client origin is added before the
    // surface maps the point to the screen.
    const POINT o = ClientOriginInSurface(rec);
    const QPoint topLeft = surface->mapToGlobal(QPoint(o.x + box.left, o.y + box.top));
    return QRect(topLeft, QSize(box.right - box.left, box.bottom - box.top));
}

int AccessibleWindow::offsetAtPoint(const QPoint& point) const
{
    const int count = characterCount();
    // Tries the characters in order and returns the first hit. One without a box has an empty
    // rectangle, which contains no point, so it is passed over.
    for (int i = 0; i < count; ++i)
        if (characterRect(i).contains(point))
            return i;
    return -1;
}

QString AccessibleWindow::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run without attributes of its own.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

}  // namespace platform_internal
