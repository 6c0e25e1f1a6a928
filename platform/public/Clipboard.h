// The clipboard's text, for a control that looks at what a paste would
// bring before it lets the paste happen (its own WM_PASTE handler).
#pragma once

#include "platform/public/CString.h"

// All of the clipboard's text in UTF-8, line breaks included; empty when
// it holds no text. A paste takes only its first line, and only what the
// edit's limit leaves room for.
CString GetClipboardText();
