// Layer-internal: the key of a kept picture of a window's client area. It
// holds every input of a paint that changes its pixels: the size, the
// device pixel ratio, and the drawing itself (for text: its bytes,
// rectangle, format flags, colours, background mode and the font's face;
// for an edit: also its font, enabled and focus state, selection and
// caret). Two paints with equal keys give equal pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform_internal {

struct CellKey {
    static constexpr std::size_t kCapacity = 112;
    std::uint16_t width = 0, height = 0;  // logical pixels
    std::uint8_t scale = 1;               // device pixels to a logical one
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
        return width == o.width && height == o.height && scale == o.scale && length == o.length &&
               std::memcmp(bytes, o.bytes, length) == 0;
    }
};

}  // namespace platform_internal
