// What the toolkit's Open dialog leaves behind once it is gone: the icons
// it drew for files and folders, and the heap its widgets, its folder model
// and the model's helper thread took, which the allocator keeps unless told
// to give it back. Let go a moment after the dialog, when the deferred
// deletions of its parts have run.
#include <malloc.h>

#include <QPixmapCache>
#include <QTimer>

#include "platform/window/Layer.h"

namespace platform_internal {

void ReleaseDialogLeftovers()
{
    QTimer::singleShot(250, [] {
        QPixmapCache::clear();
        malloc_trim(0);
    });
}

}  // namespace platform_internal
