#include "platform/drawing/GlyphPictures.h"

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace platform_internal {

namespace {

// The glyphs of the row addresses in their colours take a few KiB; the
// bound leaves room for the other long single-line texts of a window and
// for fractional advances. Past it every picture goes at once: each is
// drawn again in a few microseconds. Scaled with the pixels at a larger
// device pixel ratio.
constexpr std::size_t kBudget = std::size_t(256) << 10;

struct GlyphKey {
    const void* face;
    quint32 glyph;
    QRgb pen, background;
    int hints;
    std::uint8_t fraction;  // of the glyph's device x position, in 64ths
    std::uint8_t dpr;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const
    {
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.face);
        for (const std::uint64_t w : {std::uint64_t(k.glyph) << 16 | std::uint64_t(k.fraction) << 8 | k.dpr,
                                      std::uint64_t(k.pen) << 32 | k.background, std::uint64_t(unsigned(k.hints))}) {
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        return std::size_t(h);
    }
};

struct Picture {
    bool usable = false;
    QPoint offset;  // of its top-left from the glyph's whole device position at the line's top
    int width = 0, height = 0;
    std::vector<QRgb> pixels;
};

struct Cache {
    std::unordered_map<GlyphKey, Picture, GlyphKeyHash> pictures;
    std::size_t bytes = 0;
};

Cache& TheCache()
{
    static auto* cache = new Cache;
    return *cache;
}

// The toolkit draws the glyph alone, at the same fraction of a device
// pixel, with a line height of room on every side; the picture is what
// changed.
Picture Take(const GlyphKey& key, const PlainLine& line, QImage::Format format)
{
    Picture pic;
    const int margin = line.lineHeight + 2, dpr = line.dpr;
    QImage scratch((margin * 3) * dpr, (margin * 2 + line.lineHeight) * dpr, format);
    scratch.setDevicePixelRatio(dpr);
    scratch.fill(QColor::fromRgb(line.background));
    {
        QPainter p(&scratch);
        p.setRenderHints(line.hints);
        p.setPen(QColor::fromRgb(line.pen));
        QGlyphRun one;
        one.setRawFont(line.run->rawFont());
        one.setGlyphIndexes({key.glyph});
        one.setPositions({QPointF(0, 0)});
        p.drawGlyphRun(QPointF(margin + key.fraction / (64.0 * dpr), margin + line.ascent), one);
    }
    const QRgb bg = reinterpret_cast<const QRgb*>(scratch.constScanLine(0))[0];
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < scratch.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width(); ++x) {
            if (row[x] == bg)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    pic.usable = true;
    if (right < 0)
        return pic;  // a blank: nothing to copy
    if (left == 0 || top == 0 || right == scratch.width() - 1 || bottom == scratch.height() - 1) {
        pic.usable = false;  // it may reach further than the room
        return pic;
    }
    pic.offset = QPoint(left - margin * dpr, top - margin * dpr);
    pic.width = right - left + 1;
    pic.height = bottom - top + 1;
    pic.pixels.resize(std::size_t(pic.width) * std::size_t(pic.height));
    for (int y = 0; y < pic.height; ++y)
        std::memcpy(pic.pixels.data() + std::size_t(y) * std::size_t(pic.width),
                    scratch.constScanLine(top + y) + std::size_t(left) * 4, std::size_t(pic.width) * 4);
    return pic;
}

}  // namespace

bool DrawGlyphPictures(QImage& image, const PlainLine& line)
{
    constexpr int kMaxGlyphs = 32;
    if (image.depth() != 32 || !line.run || line.dpr < 1 || line.dpr > 8)
        return false;
    const QList<quint32> glyphs = line.run->glyphIndexes();
    const QList<QPointF> positions = line.run->positions();
    if (glyphs.size() > kMaxGlyphs || glyphs.size() != positions.size())
        return false;
    Cache& cache = TheCache();
    // Past the bound before the line, never within it: the pictures of a
    // line stay where they are until it is copied.
    if (cache.bytes > kBudget * std::size_t(line.dpr * line.dpr)) {
        cache.pictures.clear();
        cache.bytes = 0;
    }
    struct Placed {
        const Picture* picture;
        QPoint at;
    };
    Placed placed[kMaxGlyphs];
    int count = 0, rightmost = INT_MIN;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // As the toolkit places it: whole device pixels and 64ths.
        const qint64 at = qRound64(positions[i].x() * line.dpr * 64);
        if (at < 0 || positions[i].y() != 0)
            return false;
        const GlyphKey key{line.face, glyphs[i], line.pen, line.background, int(line.hints),
                           std::uint8_t(at & 63), std::uint8_t(line.dpr)};
        auto it = cache.pictures.find(key);
        if (it == cache.pictures.end()) {
            it = cache.pictures.emplace(key, Take(key, line, image.format())).first;
            cache.bytes += sizeof(Picture) + sizeof(GlyphKey) + it->second.pixels.size() * sizeof(QRgb);
        }
        const Picture& pic = it->second;
        if (!pic.usable)
            return false;
        if (pic.width == 0)
            continue;
        const QPoint corner = line.topLeft + QPoint(int(at >> 6), 0) + pic.offset;
        // Pictures that touch would each cover the other's pixels.
        if (corner.x() <= rightmost)
            return false;
        rightmost = corner.x() + pic.width - 1;
        placed[count++] = Placed{&pic, corner};
    }
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    const QRect fill = line.fill & image.rect();
    for (int y = fill.top(); y <= fill.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + fill.left(), fill.width(), line.background);
    const QRect bounds = line.clip & image.rect();
    for (int i = 0; i < count; ++i) {
        const Picture& pic = *placed[i].picture;
        const QRect whole(placed[i].at, QSize(pic.width, pic.height));
        const QRect r = whole & bounds;
        if (r.isEmpty())
            continue;
        const std::size_t rowBytes = std::size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(bits + y * stride + std::size_t(r.left()) * 4,
                        pic.pixels.data() + std::size_t(y - whole.top()) * std::size_t(pic.width) +
                            std::size_t(r.left() - whole.left()),
                        rowBytes);
    }
    return true;
}

std::size_t GlyphPictureBudget() { return kBudget; }
std::size_t GlyphPictureBytes() { return TheCache().bytes; }

}  // namespace platform_internal
