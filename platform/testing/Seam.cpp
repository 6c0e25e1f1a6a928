// Part of the layer itself: the stand-in slots, empty unless a test fills
// them.
#include "platform/testing/Seam.h"

namespace platform_seam {

MessageBoxHook& MessageBoxStandIn()
{
    static MessageBoxHook hook;
    return hook;
}

FileDialogHook& FileDialogStandIn()
{
    static FileDialogHook hook;
    return hook;
}

unsigned long& AccessibleEventsBuilt()
{
    static unsigned long count = 0;
    return count;
}

}  // namespace platform_seam
