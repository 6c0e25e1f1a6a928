// The system controls' header for the other folders of the layer.
#pragma once

#include <string_view>

#include "platform/public/WinTypes.h"

namespace platform_internal {

// ---- CEdit.cpp, for readers: an edit window's anchor and caret (byte
// positions), and the client rectangle of the character that starts at
// pos, and its text (valid until the edit changes); false when hwnd is no
// live edit.
bool EditSelectionOf(HWND hwnd, int* anchor, int* caret);
bool EditTextOf(HWND hwnd, std::string_view* text);
bool EditCharacterBox(HWND hwnd, int pos, RECT* clientBox);

}  // namespace platform_internal
