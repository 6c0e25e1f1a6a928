// The one road from the layer to the stand-ins a test may set: the layer
// asks here, and only platform_testing (PlatformTesting.h) sets them. The
// program never does, so for it every stand-in stays empty.
#pragma once

#include <functional>

#include "platform/public/CString.h"
#include "platform/public/WinTypes.h"

namespace platform_seam {

// Answers a message box instead of the real box.
using MessageBoxHook = std::function<int(const CString& text, const CString& caption, UINT type)>;
// Fills the path and returns IDOK or IDCANCEL instead of the Open dialog.
using FileDialogHook = std::function<int(CString& pathName)>;

MessageBoxHook& MessageBoxStandIn();
// True while kept cell pictures are not used: every paint draws.
bool& CellImagesOff();
FileDialogHook& FileDialogStandIn();

}  // namespace platform_seam
