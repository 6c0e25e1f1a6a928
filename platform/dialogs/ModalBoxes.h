// Layer-internal: the message box, shown by every road that shows one.
#pragma once

#include "platform/public/WinTypes.h"

class QWidget;

namespace platform_internal {

// Shows a message box owned by owner (null: no owner), or asks the test
// hook when one is set. Returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBox(QWidget* owner, LPCTSTR text, LPCTSTR caption, UINT type);

}  // namespace platform_internal

namespace platform_internal {
// The toolkit widget of the application's main window, for owning the
// boxes that have no window of their own; the window system sets it.
extern QWidget* (*g_mainWindowWidget)();
}  // namespace platform_internal
