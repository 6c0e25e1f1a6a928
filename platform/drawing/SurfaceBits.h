// Layer-internal: the pixels of a surface image for writing. The
// toolkit's bits() counts a detach on every call even when the image has
// no other user; a cell's paint asks once, so the check comes first.
#pragma once

#include <QImage>

namespace platform_internal {

inline uchar* WritableBits(QImage& image)
{
    return image.isDetached() ? const_cast<uchar*>(image.constBits()) : image.bits();
}

}  // namespace platform_internal
