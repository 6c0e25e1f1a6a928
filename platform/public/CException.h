// The base of the layer's exceptions. They are thrown by value and caught
// by reference; the dispatch of messages catches any CException that a
// handler lets out and reports it with ReportError.
#pragma once

#include "platform/public/WinTypes.h"

class CException {
public:
    virtual ~CException() = default;
    // Copies the description, cut to maxChars - 1 characters, into buffer.
    virtual BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const;
    // Shows the description in the standard error box.
    virtual int ReportError(UINT type = MB_OK, UINT messageId = 0) const;
};
