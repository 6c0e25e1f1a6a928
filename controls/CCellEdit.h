// The edit of one hex cell. To the layer's edit it adds the cell it shows,
// reports of mouse moves and of text changes to its parent, the reading of
// its text as a byte, and the refusal of any typed or pasted character
// that is not a hex digit.
#pragma once

#include "platform/public/CEdit.h"

class CCellEdit : public CEdit {
public:
    CCellEdit();
    ~CCellEdit() override;

    // The setters return 0.
    int SetCell(int column, int row);
    // While off, changes of the text are not reported: the program turns
    // it off around the texts it sets itself.
    int EnableNotify(BYTE notify);
    // -1 for an empty text, else the text read as strtoul reads base 16,
    // as a signed 32-bit number.
    int GetByteValue();

    int m_col;
    int m_row;
    int m_notify;

protected:
    void OnMouseMove(UINT flags, CPoint point);
    void OnChar(UINT ch, UINT repeatCount, UINT flags);
    LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
    void OnChange();

    DECLARE_MESSAGE_MAP()
};
