// The text, selection and limit of a single-line edit control, without a
// window: what the EDIT class does with a key, a click or a paste.
//
// Positions are byte offsets into the text. A character is one byte, except
// in a text that is valid UTF-8, where it is one UTF-8 sequence; the caret
// never stops inside a character. The selection runs from the anchor to
// the caret, in either direction; [SelStart(), SelEnd()) is what it covers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform_internal {

class EditModel {
public:
    // The limit of a new edit, and the one that a limit of 0 stands for.
    static constexpr int DEFAULT_LIMIT = 32767;
    static constexpr int LARGE_LIMIT = 0x7FFFFFFE;

    const std::string& Text() const { return m_text; }
    int Length() const { return int(m_text.size()); }
    int Caret() const { return m_caret; }
    int Anchor() const { return m_anchor; }
    int SelStart() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    int SelEnd() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    bool HasSelection() const { return m_anchor != m_caret; }
    std::string SelectedText() const;

    // The most bytes the user may enter; 0 sets LARGE_LIMIT. Only typing
    // and pasting honour it: the text already there stays as it is.
    int Limit() const { return m_limit; }
    void SetLimit(int limit);

    // Replaces the text (the limit does not apply); caret at 0, nothing selected.
    void SetText(std::string_view text);
    // EM_SETSEL: a negative start removes the selection and leaves the
    // caret where it is, a negative end means the end of the text; the
    // caret goes to end. Positions are clamped and moved back to the start
    // of the character they fall in.
    void SetSelection(int start, int end);
    void SelectAll();
    // A double click: the run of non-blank characters around pos (the
    // blanks after pos when it stands on blanks), caret at its end.
    void SelectWordAt(int pos);
    // Puts the caret at pos; extend keeps the anchor (Shift+click, drag).
    void PlaceCaret(int pos, bool extend);

    // Each returns true when the text changed.
    //
    // Replaces the selection with one typed character (its bytes); refused
    // as a whole, with no change at all, when the result would exceed the limit.
    bool TypeChar(std::string_view bytes);
    // Replaces the selection with as many whole characters of text as fit
    // the limit, up to the first line break. When nothing of it fits, or
    // it is empty, nothing changes.
    bool Paste(std::string_view text);
    // Deletes the selection, else the character before (Backspace) or
    // after (Delete) the caret.
    bool Backspace();
    bool Delete();
    // Deletes the selection (WM_CLEAR, the second half of a cut).
    bool Clear();

    // Caret movement; extend (Shift) keeps the anchor. Without extend, Left
    // and Right first collapse a selection to its start or its end.
    void MoveLeft(bool extend);
    void MoveRight(bool extend);
    void MoveHome(bool extend);
    void MoveEnd(bool extend);

    // The character boundary nearest to x, where caretX(pos) is the x of a
    // caret standing at boundary pos (increasing with pos).
    int HitTest(int x, const std::function<int(int pos)>& caretX) const;

    // Whether the text reads as UTF-8 (else as code page 1251, byte by byte).
    bool IsUtf8() const;
    bool IsBoundary(int pos) const;
    int PrevBoundary(int pos) const;
    int NextBoundary(int pos) const;

    // Bytes [start, end) of the text as they are drawn, in UTF-8; start
    // and end are boundaries. The whole text decides how it reads, so a
    // part reads the same way as the rest.
    std::string DisplayRange(int start, int end) const;
    std::string DisplayPrefix(int length) const { return DisplayRange(0, length); }

    // The bytes that a typed or pasted Unicode text becomes in this edit,
    // judged by the text around the selection that it replaces: code page
    // 1251 where it has the character; UTF-8 where the text (and the
    // result) stays valid UTF-8 and either that text already holds UTF-8
    // beyond ASCII or 1251 lacks a character; else '?'.
    std::string EncodeInput(std::u32string_view text) const;

private:
    bool ReplaceSelection(std::string_view bytes);
    int Snap(int pos) const;

    std::string m_text;
    int m_anchor = 0;
    int m_caret = 0;
    int m_limit = DEFAULT_LIMIT;
};

}  // namespace platform_internal
