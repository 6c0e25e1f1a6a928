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
// Inline: every paint asks.
inline bool& CellImagesOff()
{
    static bool off = false;
    return off;
}
FileDialogHook& FileDialogStandIn();

// The kinds of system call of the file layer that a test can make fail.
enum class FileCall { Open, Seek, Read, Write, Fstat, Stat, Fdatasync, Close, Flock, Statfs, Fstatfs };
// Asked before each call of these kinds: 0 lets it run; an errno value
// makes the call fail with it instead (EINTR is retried as a real one is).
// A failed Close still releases the descriptor, as a real one does.
using FileFaultHook = std::function<int(FileCall)>;
// Every file call asks, so the slot is a plain inline object: with no hook
// set the cost is one test of an empty std::function.
inline FileFaultHook g_fileFaultStandIn;
inline FileFaultHook& FileFaultStandIn() { return g_fileFaultStandIn; }

// How many accessibility events the layer has built: a test tells by it
// that none is built while no reader listens.
unsigned long& AccessibleEventsBuilt();

}  // namespace platform_seam
