// CEdit and the EDIT window class: a single-line edit that behaves as the
// system's one does, on the layer's window system.
#include "platform/public/CEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/public/CDC.h"
#include "platform/public/CodePage.h"
#include "platform/syscontrols/EditPainting.h"
#include "platform/syscontrols/SysControls.h"
#include "platform/window/Window.h"

using platform_internal::EditLayout;
using platform_internal::EditModel;
using platform_internal::EditState;

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, WC_EDIT, "", style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const
{
    DWORD s = 0;
    DWORD e = 0;
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, WPARAM(&s), LPARAM(&e));
    start = int(s);
    end = int(e);
}

void CEdit::LimitText(int maxChars)
{
    SendMessage(EM_LIMITTEXT, WPARAM(maxChars));
}

UINT CEdit::GetLimitText() const
{
    return UINT(const_cast<CEdit*>(this)->SendMessage(EM_GETLIMITTEXT));
}

namespace {

// The caret blinks at the system's default rate.
constexpr std::uintptr_t kCaretTimer = 0xCA7E;
constexpr UINT kCaretBlinkMs = 530;

// The states by the slot of their handle in the window table: handles are
// never reused, so a slot names one window for good, and a lookup (two for
// each cell of a page) costs a bounds check and a load. The table grows
// with the window table, a pointer for each window made.
//
// The window record keeps the text the edit was made with; afterwards the
// edit's own text is the one every reader gets (WM_GETTEXT, the readers of
// assistive technology), so the record is brought up to date only where
// something reads it there: a top-level edit's title, and the generic
// procedure once the edit's object has gone.
struct EditEntry {
    EditState state;
    bool recordBehind = false;  // the record's copy of the text is out of date
};
std::vector<std::unique_ptr<EditEntry>> g_states;

// Apart, so that the lookup of a state that exists stays short.
[[gnu::noinline]] EditEntry* MakeState(HWND hwnd, std::size_t slot)
{
    if (CWnd::FromHandle(hwnd) == nullptr)
        return nullptr;
    auto entry = std::make_unique<EditEntry>();
    EditState* state = &entry->state;
    // A window created with a text keeps it in the window record.
    const int length = int(platform_internal::DefaultWindowProc(hwnd, WM_GETTEXTLENGTH, 0, 0));
    if (length > 0) {
        std::string text(std::size_t(length) + 1, '\0');
        const int got = int(platform_internal::DefaultWindowProc(hwnd, WM_GETTEXT, WPARAM(length + 1),
                                                                 LPARAM(text.data())));
        text.resize(std::size_t(std::max(0, got)));
        state->model.SetText(text);
    }
    state->font = HFONT(platform_internal::DefaultWindowProc(hwnd, WM_GETFONT, 0, 0));
    if (slot >= g_states.size())
        g_states.resize(slot + 1);
    g_states[slot] = std::move(entry);
    return g_states[slot].get();
}

// The entry of a live edit window at its slot, made on first use. In line:
// every message to an edit asks for it.
[[gnu::always_inline]] inline EditEntry* EntryAt(HWND hwnd, std::size_t slot)
{
    if (slot < g_states.size() && g_states[slot]) [[likely]]
        return g_states[slot].get();
    return MakeState(hwnd, slot);
}

// The same by handle; null for a dead handle.
[[gnu::always_inline]] inline EditEntry* EntryOf(HWND hwnd)
{
    const std::ptrdiff_t slot = platform_internal::SlotOf(hwnd);
    return slot < 0 ? nullptr : EntryAt(hwnd, std::size_t(slot));
}

[[gnu::always_inline]] inline EditState* StateOf(HWND hwnd)
{
    EditEntry* entry = EntryOf(hwnd);
    return entry != nullptr ? &entry->state : nullptr;
}

// The entry kept for an edit, without making one.
EditEntry* KeptEntry(HWND hwnd)
{
    const std::ptrdiff_t slot = platform_internal::SlotOf(hwnd);
    if (slot < 0 || std::size_t(slot) >= g_states.size())
        return nullptr;
    return g_states[std::size_t(slot)].get();
}

void ForgetState(HWND hwnd)
{
    const std::ptrdiff_t slot = platform_internal::SlotOf(hwnd);
    if (slot >= 0 && std::size_t(slot) < g_states.size())
        g_states[std::size_t(slot)].reset();
}

// Tells the parent about the edit (EN_CHANGE and the focus notifications).
// The parent may do anything in its handler, the edit's destruction
// included, so the caller touches no state afterwards. The parent, the
// identifier and the handle come from the edit's one record: every cell of
// a page sends one.
void Notify(CWnd* wnd, UINT code)
{
    const HWND hwnd = wnd->GetSafeHwnd();
    platform_internal::WindowRecord* rec = platform_internal::Record(hwnd);
    if (rec == nullptr)
        return;
    const WPARAM wParam = MAKELONG(WORD(rec->id), WORD(code));
    if (rec->parent != nullptr) {
        if (rec->parent->wnd != nullptr)
            platform_internal::CallWindow(rec->parent->handle, WM_COMMAND, wParam, LPARAM(hwnd));
        return;
    }
    if (CWnd* owner = wnd->GetParent())
        owner->SendMessage(WM_COMMAND, wParam, LPARAM(hwnd));
}

int ClientWidth(CWnd* wnd)
{
    RECT rc;
    wnd->GetClientRect(&rc);
    return rc.right - rc.left;
}

// After the user moved the caret or changed the text: the caret shows at
// once, inside the client area, and the edit repaints.
void CaretMoved(CWnd* wnd, EditState& st)
{
    st.scrollX = EditLayout(st, wnd->GetStyle(), ClientWidth(wnd)).ScrollForCaret();
    if (st.focused) {
        st.caretOn = true;
        wnd->SetTimer(kCaretTimer, kCaretBlinkMs);
    }
    wnd->Invalidate(FALSE);
}

// The edit's text has changed: readers of assistive technology hear of it,
// as of any window's new text, and a top-level edit's title follows it.
void SyncRecord(platform_internal::WindowRecord* rec, EditEntry& entry)
{
    const HWND hwnd = rec->handle;
    if (rec->IsTopLevel()) {
        platform_internal::DefaultWindowProc(hwnd, WM_SETTEXT, 0, LPARAM(entry.state.model.Text().c_str()));
        entry.recordBehind = false;
        return;
    }
    entry.recordBehind = true;
    platform_internal::NotifyAccessibility(platform_internal::AccessChange::TextChanged, hwnd);
}

void SyncRecord(HWND hwnd)
{
    EditEntry* entry = KeptEntry(hwnd);
    platform_internal::WindowRecord* rec = platform_internal::Record(hwnd);
    if (entry != nullptr && rec != nullptr)
        SyncRecord(rec, *entry);
}

// The generic procedure reads the text from the record.
void CatchUpRecord(HWND hwnd, EditEntry& entry)
{
    if (!entry.recordBehind)
        return;
    entry.recordBehind = false;
    if (platform_internal::WindowRecord* rec = platform_internal::Record(hwnd))
        rec->text = entry.state.model.Text();
}

void TextChanged(HWND hwnd, CWnd* wnd, EditState& st)
{
    SyncRecord(hwnd);
    CaretMoved(wnd, st);
    Notify(wnd, EN_CHANGE);
}

bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool ControlDown() { return GetKeyState(VK_CONTROL) < 0; }

void CopySelection(const EditState& st)
{
    const EditModel& m = st.model;
    if (!m.HasSelection())
        return;
    const std::string utf8 = m.DisplayRange(m.SelStart(), m.SelEnd());
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

bool PasteClipboard(EditState& st)
{
    const std::u32string text = QGuiApplication::clipboard()->text().toStdU32String();
    return st.model.Paste(st.model.EncodeInput(text));
}

// The bytes a WM_CHAR types. The character comes as its byte of code
// page 1251, and goes into the text in the text's own encoding.
std::string TypedBytes(const EditState& st, WPARAM ch)
{
    const char32_t u = ch <= 0xFF ? Cp1251ToUnicode(BYTE(ch)) : char32_t(ch);
    return st.model.EncodeInput(std::u32string_view(&u, 1));
}

LRESULT OnChar(HWND hwnd, CWnd* wnd, EditState& st, WPARAM ch)
{
    bool changed = false;
    switch (ch) {
    case 0x01:  // Ctrl+A
        st.model.SelectAll();
        CaretMoved(wnd, st);
        return 0;
    // The clipboard keys go through the messages, as in the system's edit,
    // so that a control built on this one sees every paste in its
    // WM_PASTE handler. The state may be gone after the send.
    case 0x03:  // Ctrl+C
        wnd->SendMessage(WM_COPY);
        return 0;
    case 0x18:  // Ctrl+X
        wnd->SendMessage(WM_CUT);
        return 0;
    case 0x16:  // Ctrl+V
        wnd->SendMessage(WM_PASTE);
        return 0;
    case 0x08:  // Backspace
        changed = st.model.Backspace();
        break;
    default:
        // Other control characters (Tab, Enter, Escape, Ctrl+Backspace)
        // type nothing in a single-line edit.
        if (ch < 0x20 || ch == 0x7F)
            return 0;
        changed = st.model.TypeChar(TypedBytes(st, ch));
        break;
    }
    if (changed)
        TextChanged(hwnd, wnd, st);
    return 0;
}

// TRUE when the key was the edit's.
bool OnKeyDown(HWND hwnd, CWnd* wnd, EditState& st, WPARAM vk)
{
    const bool shift = ShiftDown();
    EditModel& m = st.model;
    bool changed = false;
    switch (vk) {
    case VK_LEFT:
        m.MoveLeft(shift);
        break;
    case VK_RIGHT:
        m.MoveRight(shift);
        break;
    case VK_HOME:
        m.MoveHome(shift);
        break;
    case VK_END:
        m.MoveEnd(shift);
        break;
    case VK_DELETE:
        if (shift) {
            wnd->SendMessage(WM_CUT);
            return true;
        }
        changed = m.Delete();
        break;
    case VK_INSERT:
        if (ControlDown())
            wnd->SendMessage(WM_COPY);
        else if (shift)
            wnd->SendMessage(WM_PASTE);
        return true;
    default:
        return false;
    }
    if (changed)
        TextChanged(hwnd, wnd, st);
    else
        CaretMoved(wnd, st);
    return true;
}

// Apart: its painter and rectangle would otherwise weigh on the frame of
// every message.
[[gnu::noinline]] void Paint(CWnd* wnd, const EditState& st)
{
    CPaintDC dc(wnd);
    // The erase may have run a handler: the record is looked up after it,
    // once for the rectangle, the style and the state.
    const platform_internal::WindowRecord* rec = platform_internal::Record(wnd->GetSafeHwnd());
    const RECT rc = rec != nullptr ? platform_internal::ClientRectOf(rec) : RECT{0, 0, 0, 0};
    platform_internal::PaintEdit(&dc, st, rec != nullptr ? rec->style : 0, rec != nullptr && rec->Enabled(), rc);
}

// A cell's text is two characters: those are counted here, without a call.
std::string_view ShortText(const char* text)
{
    for (std::size_t n = 0; n < 3; ++n)
        if (text[n] == '\0')
            return std::string_view(text, n);
    return std::string_view(text, 3 + std::strlen(text + 3));
}

// Every message but the two that each cell of a page gets (its new text and
// its paint): apart, so that those two do not set up the frame of the rest.
[[gnu::noinline]] LRESULT EditMessage(HWND hwnd, CWnd* wnd, EditState& st, UINT message, WPARAM wParam,
                                      LPARAM lParam)
{
    EditModel& m = st.model;
    switch (message) {
    case WM_GETTEXT: {
        const int room = int(wParam);
        if (room <= 0 || lParam == 0)
            return 0;
        const int count = std::min(room - 1, m.Length());
        auto* out = reinterpret_cast<char*>(lParam);
        m.Text().copy(out, std::size_t(count));
        out[count] = '\0';
        return count;
    }
    case WM_GETTEXTLENGTH:
        return m.Length();
    case WM_SETFONT:
        st.font = HFONT(wParam);
        platform_internal::DefaultWindowProc(hwnd, message, wParam, lParam);
        st.scrollX = EditLayout(st, wnd->GetStyle(), ClientWidth(wnd)).ScrollForCaret();
        if (LOWORD(std::uintptr_t(lParam)) != 0)
            wnd->Invalidate(FALSE);
        return 0;
    case WM_GETFONT:
        return LRESULT(st.font);
    case EM_SETSEL:
        m.SetSelection(int(wParam), int(lParam));
        if (st.focused)
            st.caretOn = true;
        wnd->Invalidate(FALSE);
        return TRUE;
    case EM_GETSEL:
        if (wParam != 0)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(m.SelStart());
        if (lParam != 0)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(m.SelEnd());
        return LRESULT(MAKELONG(WORD(std::min(m.SelStart(), 0xFFFF)), WORD(std::min(m.SelEnd(), 0xFFFF))));
    case EM_SCROLLCARET:
        CaretMoved(wnd, st);
        return TRUE;
    case EM_LIMITTEXT:
        m.SetLimit(int(wParam));
        return 0;
    case EM_GETLIMITTEXT:
        return m.Limit();
    case WM_CHAR:
        return OnChar(hwnd, wnd, st, wParam);
    case WM_KEYDOWN:
        if (OnKeyDown(hwnd, wnd, st, wParam))
            return 0;
        break;
    case WM_CUT:
        CopySelection(st);
        if (m.Clear())
            TextChanged(hwnd, wnd, st);
        return 0;
    case WM_COPY:
        CopySelection(st);
        return 0;
    case WM_PASTE:
        if (PasteClipboard(st))
            TextChanged(hwnd, wnd, st);
        return 0;
    case WM_CLEAR:
        if (m.Clear())
            TextChanged(hwnd, wnd, st);
        return 0;
    case WM_LBUTTONDOWN: {
        if (CWnd::GetFocus() != wnd)
            wnd->SetFocus();
        // Focusing may have run the parent's code; look the state up again.
        EditState* again = StateOf(hwnd);
        if (again == nullptr)
            return 0;
        const int pos = EditLayout(*again, wnd->GetStyle(), ClientWidth(wnd)).HitTest(GET_X_LPARAM(lParam));
        again->model.PlaceCaret(pos, (wParam & MK_SHIFT) != 0);
        again->dragging = true;
        wnd->SetCapture();
        CaretMoved(wnd, *again);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        // The first press of the pair placed the caret and took the capture.
        const int pos = EditLayout(st, wnd->GetStyle(), ClientWidth(wnd)).HitTest(GET_X_LPARAM(lParam));
        m.SelectWordAt(pos);
        st.dragging = false;
        CaretMoved(wnd, st);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st.dragging && (wParam & MK_LBUTTON) != 0 && CWnd::GetCapture() == wnd) {
            const int pos = EditLayout(st, wnd->GetStyle(), ClientWidth(wnd)).HitTest(GET_X_LPARAM(lParam));
            if (pos != m.Caret()) {
                m.PlaceCaret(pos, true);
                CaretMoved(wnd, st);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (st.dragging) {
            st.dragging = false;
            if (CWnd::GetCapture() == wnd)
                CWnd::ReleaseCapture();
        }
        return 0;
    case WM_SETFOCUS:
        st.focused = true;
        st.caretOn = true;
        wnd->SetTimer(kCaretTimer, kCaretBlinkMs);
        wnd->Invalidate(FALSE);
        Notify(wnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st.focused = false;
        st.caretOn = false;
        wnd->KillTimer(kCaretTimer);
        if (st.dragging) {
            st.dragging = false;
            if (CWnd::GetCapture() == wnd)
                CWnd::ReleaseCapture();
        }
        wnd->Invalidate(FALSE);
        Notify(wnd, EN_KILLFOCUS);
        return 0;
    case WM_TIMER:
        if (wParam != kCaretTimer)
            break;
        st.caretOn = st.focused && !st.caretOn;
        if (!st.focused)
            wnd->KillTimer(kCaretTimer);
        wnd->Invalidate(FALSE);
        return 0;
    case WM_ENABLE:
        wnd->Invalidate(FALSE);
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT covers the whole client area.
        return 1;
    default:
        break;
    }
    return platform_internal::DefaultWindowProc(hwnd, message, wParam, lParam);
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY) {
        if (EditEntry* kept = KeptEntry(hwnd))
            CatchUpRecord(hwnd, *kept);
        ForgetState(hwnd);
        return platform_internal::DefaultWindowProc(hwnd, message, wParam, lParam);
    }
    // The record, its object and the state from one look at the slot.
    const std::ptrdiff_t slot = platform_internal::SlotOf(hwnd);
    platform_internal::WindowRecord* rec = slot >= 0 ? platform_internal::g_recordSlots[slot] : nullptr;
    CWnd* wnd = rec != nullptr ? rec->wnd : nullptr;
    EditEntry* entry = wnd != nullptr ? EntryAt(hwnd, std::size_t(slot)) : nullptr;
    if (entry == nullptr) {
        if (EditEntry* kept = KeptEntry(hwnd))
            CatchUpRecord(hwnd, *kept);
        return platform_internal::DefaultWindowProc(hwnd, message, wParam, lParam);
    }
    EditState& st = entry->state;
    if (message == WM_SETTEXT) {
        st.model.SetText(lParam != 0 ? ShortText(reinterpret_cast<LPCTSTR>(lParam)) : "");
        st.scrollX = 0;
        SyncRecord(rec, *entry);
        wnd->Invalidate(FALSE);
        Notify(wnd, EN_CHANGE);
        return TRUE;
    }
    if (message == WM_PAINT) {
        Paint(wnd, st);
        return 0;
    }
    return EditMessage(hwnd, wnd, st, message, wParam, lParam);
}

struct EditClassRegistrar {
    EditClassRegistrar() { platform_internal::RegisterWindowClass(WC_EDIT, &EditProc, platform_internal::kClassDoubleClicks); }
};
const EditClassRegistrar s_editClass;

}  // namespace

namespace platform_internal {

namespace {

// The state of a window that is an edit, for readers from outside.
EditState* EditOf(HWND hwnd)
{
    const WindowRecord* rec = Record(hwnd);
    return rec && rec->proc == &EditProc ? StateOf(hwnd) : nullptr;
}

}  // namespace

bool EditSelectionOf(HWND hwnd, int* anchor, int* caret)
{
    EditState* st = EditOf(hwnd);
    if (st == nullptr)
        return false;
    *anchor = st->model.Anchor();
    *caret = st->model.Caret();
    return true;
}

bool EditTextOf(HWND hwnd, std::string_view* text)
{
    EditState* st = EditOf(hwnd);
    if (st == nullptr)
        return false;
    *text = st->model.Text();
    return true;
}

bool EditCharacterBox(HWND hwnd, int pos, RECT* clientBox)
{
    WindowRecord* rec = Record(hwnd);
    if (rec == nullptr || rec->proc != &EditProc)
        return false;
    EditState* st = StateOf(hwnd);
    if (st == nullptr)
        return false;
    const RECT client = ClientRectOf(rec);
    const EditLayout layout(*st, rec->style, client.right);
    const int end = pos < st->model.Length() ? st->model.NextBoundary(pos) : pos;
    const int lineHeight = layout.LineHeight();
    // Drawn as the paint does: the line centred in the height.
    const int top = std::max(0, (int(client.bottom) - lineHeight) / 2);
    *clientBox = RECT{layout.CaretX(pos), top, layout.CaretX(end), top + lineHeight};
    return true;
}

}  // namespace platform_internal
