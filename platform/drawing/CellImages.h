// Layer-internal (drawing/): pictures of whole client areas of small
// windows, kept so that a grid cell painted again with what it showed
// before is copied rather than drawn, by their keys (CellKey.h).
#pragma once

#include "platform/drawing/CellKey.h"

class QImage;

namespace platform_internal {

// Copies the picture of key into image (a surface) with its top-left
// corner at the device pixel (x, y); false when none is kept.
bool DrawCellImage(const CellKey& key, QImage& image, int x, int y);
// Keeps the device pixels of image at (x, y) of the key's size (times its
// scale) as the picture of key.
void KeepCellImage(const CellKey& key, const QImage& image, int x, int y);
void ForgetCellImages();

}  // namespace platform_internal
