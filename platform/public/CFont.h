// A font made from a LOGFONT. Positive lfHeight is the character cell
// height, negative the character height, both in pixels.
#pragma once

#include "platform/public/WinTypes.h"

class CFont {
public:
    CFont() = default;
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    HFONT m_hObject = nullptr;
    operator HFONT() const { return m_hObject; }  // NOLINT
    static CFont* FromHandle(HFONT font);

    BOOL CreateFontIndirect(const LOGFONT* logFont);
    BOOL DeleteObject();
    int GetLogFont(LOGFONT* logFont) const;
};
