#include "platform/drawing/GlyphPictures.h"
#include "platform/drawing/KeptPictures.h"
#include "platform/base/Base.h"
#include "platform/drawing/SurfaceBits.h"
#include "platform/drawing/VectorCode.h"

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

// Three words, compared for every glyph placed: the glyph's own, and the
// two that stay the same along a line, made once per line.
struct GlyphKey {
    std::uint64_t glyph;    // index << 16 | fraction of its device x position in 64ths << 8 | dpr
    std::uint64_t colours;  // pen << 32 | background
    std::uint64_t face;     // face << 32 | render hints
    bool operator==(const GlyphKey&) const = default;

    quint32 Index() const { return quint32(glyph >> 16); }
    std::uint8_t Fraction() const { return std::uint8_t(glyph >> 8); }
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const
    {
        std::uint64_t h = k.face;
        for (const std::uint64_t w : {k.glyph, k.colours}) {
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
    // The pictures last found, by glyph and fraction: a line's glyphs are
    // nearly always here, found without hashing the whole key. Entries
    // point into pictures (whose nodes stay where they are) and go with
    // it.
    static constexpr std::size_t kFront = 256;
    struct Front {
        GlyphKey key{};
        const Picture* picture = nullptr;
    };
    Front front[kFront];

    void Clear()
    {
        pictures.clear();
        bytes = 0;
        std::fill(std::begin(front), std::end(front), Front{});
    }
};

std::size_t FrontSlot(quint32 glyph, std::uint8_t fraction)
{
    return (glyph * 5u + fraction) & (Cache::kFront - 1);
}

// A glyph's rows are a few pixels each: moves of 8, 16 or 32 bytes, the
// last overlapping the one before, copy them where a call into memcpy
// would cost more than the copy. The width is looked at once per glyph,
// not once per row.
void CopyRows(uchar* to, qsizetype toStride, const uchar* from, std::size_t fromStride, std::size_t n, int rows)
{
#if VARNEL_X86_64_CODE
    if (n >= 16 && n <= 32) {
        for (int y = 0; y < rows; ++y, to += toStride, from += fromStride) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), b);
        }
    } else if (n > 32 && n <= 64) {
        for (int y = 0; y < rows; ++y, to += toStride, from += fromStride) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 32));
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 32), c);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), e);
        }
    } else
#endif
    if (n >= 8 && n < 16) {
        for (int y = 0; y < rows; ++y, to += toStride, from += fromStride) {
            std::uint64_t a, b;
            std::memcpy(&a, from, 8);
            std::memcpy(&b, from + n - 8, 8);
            std::memcpy(to, &a, 8);
            std::memcpy(to + n - 8, &b, 8);
        }
    } else {
        for (int y = 0; y < rows; ++y, to += toStride, from += fromStride)
            std::memcpy(to, from, n);
    }
}

#if VARNEL_X86_64_CODE
// A row of n pixels (n >= 4) of one colour, 64 bytes at a time, then 16,
// the last store overlapping the one before.
inline void FillRow(QRgb* row, int n, __m128i colour)
{
    auto* at = reinterpret_cast<__m128i*>(row);
    int i = 0;
    for (; i + 16 <= n; i += 16, at += 4) {
        _mm_storeu_si128(at, colour);
        _mm_storeu_si128(at + 1, colour);
        _mm_storeu_si128(at + 2, colour);
        _mm_storeu_si128(at + 3, colour);
    }
    for (; i + 4 < n; i += 4, ++at)
        _mm_storeu_si128(at, colour);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + n - 4), colour);
}

// With AVX2, rows of at least 8 pixels: 32-byte stores, 128 bytes a turn,
// and what is left by four stores held inside the row (the last ones may
// fall on pixels already filled, never past the row's end).
__attribute__((target("avx2"))) void FillRectBy32(uchar* bits, qsizetype stride, const QRect& r, QRgb colour)
{
    const __m256i c = _mm256_set1_epi32(int(colour));
    const int n = r.width(), last = n - 8;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride) + r.left();
        int i = 0;
        for (; i + 32 <= n; i += 32) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), c);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i + 8), c);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i + 16), c);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i + 24), c);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + std::min(i, last)), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + std::min(i + 8, last)), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + std::min(i + 16, last)), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + last), c);
    }
}
#endif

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
        one.setRawFont(*line.raw);
        one.setGlyphIndexes({key.Index()});
        one.setPositions({QPointF(0, 0)});
        p.drawGlyphRun(QPointF(margin + key.Fraction() / (64.0 * dpr), margin + line.ascent), one);
    }
    const QRgb bg = reinterpret_cast<const QRgb*>(scratch.constScanLine(0))[0];
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    // The size asked once: each call is out of line, and this looks at
    // some two thousand pixels.
    const int width = scratch.width(), height = scratch.height();
    const uchar* bits = scratch.constBits();
    const qsizetype stride = scratch.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bits + y * stride);
        for (int x = 0; x < width; ++x) {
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
    if (left == 0 || top == 0 || right == width - 1 || bottom == height - 1) {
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

// The most one picture of a glyph of line takes: its scratch's pixels.
std::size_t MostBytesOfOne(const PlainLine& line)
{
    const int margin = line.lineHeight + 2;
    return sizeof(Picture) + sizeof(GlyphKey) +
           std::size_t(margin * 3 * line.dpr) * std::size_t((margin * 2 + line.lineHeight) * line.dpr) * sizeof(QRgb);
}

}  // namespace

bool DrawGlyphPictures(QImage& image, const PlainLine& line)
{
    constexpr int kMaxGlyphs = 32;
    if (image.depth() != 32 || !line.raw || line.dpr < 1 || line.dpr > 8 || line.count > kMaxGlyphs)
        return false;
    Cache& cache = TheCache();
    // Past the bound before the line, never within it: the pictures of a
    // line stay where they are until it is copied.
    const std::size_t budget = kBudget * std::size_t(line.dpr * line.dpr);
    if (cache.bytes > budget)
        cache.Clear();
    struct Placed {
        const Picture* picture;
        QPoint at;
    };
    Placed placed[kMaxGlyphs];
    int count = 0, rightmost = INT_MIN;
    const std::uint64_t colours = std::uint64_t(line.pen) << 32 | line.background;
    const std::uint64_t face = std::uint64_t(line.face) << 32 | unsigned(int(line.hints));
    for (int i = 0; i < line.count; ++i) {
        // As the toolkit places it: whole device pixels and 64ths.
        const qint64 at = qRound64(line.xs[i] * line.dpr * 64);
        if (at < 0)
            return false;
        const auto fraction = std::uint8_t(at & 63);
        const GlyphKey key{std::uint64_t(line.glyphs[i]) << 16 | unsigned(fraction) << 8 | unsigned(line.dpr), colours,
                           face};
        Cache::Front& front = cache.front[FrontSlot(line.glyphs[i], fraction)];
        if (front.picture == nullptr || !(front.key == key)) {
            auto it = cache.pictures.find(key);
            if (it == cache.pictures.end()) {
                it = cache.pictures.emplace(key, Take(key, line, image.format())).first;
                cache.bytes += sizeof(Picture) + sizeof(GlyphKey) + it->second.pixels.size() * sizeof(QRgb);
            }
            front = Cache::Front{key, &it->second};
        }
        const Picture& pic = *front.picture;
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
    // At most one line's pictures past the bound.
    VARNEL_ASSERT(cache.bytes <= budget + std::size_t(kMaxGlyphs) * MostBytesOfOne(line));
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = WritableBits(image);
    const QRect fill = line.fill & image.rect();
#if VARNEL_X86_64_CODE
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && !fill.isEmpty() && fill.width() >= 8) {
        FillRectBy32(bits, stride, fill, line.background);
    } else if (!fill.isEmpty() && fill.width() >= 4) {
        const __m128i colour = _mm_set1_epi32(int(line.background));
        for (int y = fill.top(); y <= fill.bottom(); ++y)
            FillRow(reinterpret_cast<QRgb*>(bits + y * stride) + fill.left(), fill.width(), colour);
    } else
#endif
    if (!fill.isEmpty()) {
        for (int y = fill.top(); y <= fill.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + fill.left(), fill.width(), line.background);
    }
    const QRect bounds = line.clip & image.rect();
    const int bl = bounds.left(), bt = bounds.top(), br = bounds.right(), bb = bounds.bottom();
    for (int i = 0; i < count; ++i) {
        const Picture& pic = *placed[i].picture;
        const int wl = placed[i].at.x(), wt = placed[i].at.y();
        const int l = std::max(wl, bl), t = std::max(wt, bt);
        const int r = std::min(wl + pic.width - 1, br), b = std::min(wt + pic.height - 1, bb);
        if (r < l || b < t)
            continue;
        uchar* to = bits + t * stride + std::size_t(l) * 4;
        const auto* from = reinterpret_cast<const uchar*>(pic.pixels.data() + std::size_t(t - wt) * std::size_t(pic.width) +
                                                          std::size_t(l - wl));
        CopyRows(to, stride, from, std::size_t(pic.width) * 4, std::size_t(r - l + 1) * 4, b - t + 1);
    }
    return true;
}

std::size_t GlyphPictureBudget() { return kBudget; }
std::size_t GlyphPictureBytes() { return TheCache().bytes; }

void ForgetGlyphPictures() { TheCache().Clear(); }

}  // namespace platform_internal
