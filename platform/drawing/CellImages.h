// Layer-internal: pictures of whole client areas of small windows, kept so
// that a grid cell painted again with what it showed before is copied
// rather than drawn. A key holds every input of a paint that changes its
// pixels: the size, the device pixel ratio, and the drawing itself (for
// text: its bytes, rectangle, format flags, colours, background mode and
// the font's face and size; for an edit: also its enabled and focus state,
// selection and caret). Two paints with equal keys give equal pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/public/WinTypes.h"

class QImage;

namespace platform_internal {

struct CellKey {
    static constexpr std::size_t kCapacity = 112;
    std::uint16_t width = 0, height = 0;
    std::uint8_t length = 0;
    bool overflow = false;  // too much to be a key: such a paint is not kept
    unsigned char bytes[kCapacity];

    template <typename T>
    void Append(const T& value)
    {
        AppendBytes(&value, sizeof value);
    }
    // The same as appending each in turn, with one check of the room.
    template <typename... Ts>
    void AppendAll(const Ts&... values)
    {
        constexpr std::size_t n = (sizeof(Ts) + ...);
        if (overflow || length + n > kCapacity) {
            overflow = true;
            return;
        }
        unsigned char* at = bytes + length;
        ((std::memcpy(at, &values, sizeof(Ts)), at += sizeof(Ts)), ...);
        length = std::uint8_t(length + n);
    }
    void AppendBytes(const void* data, std::size_t n)
    {
        if (overflow || length + n > kCapacity) {
            overflow = true;
            return;
        }
        std::memcpy(bytes + length, data, n);
        length = std::uint8_t(length + n);
    }
    bool operator==(const CellKey& o) const
    {
        return width == o.width && height == o.height && length == o.length &&
               std::memcmp(bytes, o.bytes, length) == 0;
    }
};

// Whether pictures can be kept for a surface of this device pixel ratio:
// only whole ratios map every window edge onto whole pixels, so a picture
// taken at one place is exact at any other.
bool CellImagesUsable(double devicePixelRatio);

// Copies the picture of key into image (a surface) with its top-left
// corner at the device pixel (x, y); false when none is kept.
bool DrawCellImage(const CellKey& key, QImage& image, int x, int y);
// Keeps the device pixels of image at (x, y) of the key's size (times the
// ratio) as the picture of key.
void KeepCellImage(const CellKey& key, const QImage& image, int x, int y, double devicePixelRatio);

// The memory that kept pictures may take at a device pixel ratio of 1,
// and what they take now (tests and benchmarks).
std::size_t CellImageBudget();
std::size_t CellImageBytes();
std::size_t CellImageCount();

}  // namespace platform_internal
