// Layer-internal: the state of one EDIT window, and where its text, caret
// and selection stand in its client area and how they are drawn.
#pragma once

#include "platform/syscontrols/EditModel.h"
#include "platform/public/WinTypes.h"

class CDC;

namespace platform_internal {

struct EditFont;  // a font with its metrics and its shaped short texts

struct EditState {
    EditModel model;
    HFONT font = nullptr;
    // Pixels of text scrolled out on the left, when it is wider than the edit.
    int scrollX = 0;
    bool focused = false;
    bool caretOn = false;  // the blink phase
    bool dragging = false;
};

// The text's place in a client area clientWidth wide, by the alignment
// style (ES_LEFT, ES_CENTER, ES_RIGHT) and the scroll.
class EditLayout {
public:
    EditLayout(const EditState& state, DWORD style, int clientWidth);

    // The x of a caret at position pos (a character boundary).
    int CaretX(int pos) const;
    int HitTest(int x) const;
    // The scroll that keeps the caret inside the client area.
    int ScrollForCaret() const;
    int TextX() const { return m_textX; }
    int LineHeight() const;
    int Ascent() const;

private:
    int Advance(int pos) const;
    int MaxScroll() const;

    const EditState& m_state;
    const EditFont& m_font;
    int m_clientWidth;
    int m_textWidth;
    int m_textX;
};

// Paints the whole client area: background, text, the selection and the
// caret while focused, the grey look while disabled.
void PaintEdit(CDC* dc, const EditState& state, DWORD style, bool enabled, const RECT& client);

}  // namespace platform_internal
