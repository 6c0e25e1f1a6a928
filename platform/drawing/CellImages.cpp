#include "platform/drawing/CellImages.h"
#include "platform/drawing/KeptPictures.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/base/Base.h"
#include "platform/drawing/SurfaceBits.h"
#include "platform/drawing/VectorCode.h"
#include "platform/testing/Seam.h"

namespace platform_internal {

namespace {

// 512 KiB holds the pictures of one page of varied bytes: a picture
// keeps only the box around its ink, about 580 bytes for a hex text (14 x
// 9 pixels of 21 x 16) and 400 for a character, so the 256 hex texts and
// 256 characters in each encoding take about 350 KiB, with room for lit
// cells and the labels around them. So paging through any file copies
// nearly every cell, while the memory stays small. Scaled with the
// surface's pixels at a larger device pixel ratio.
constexpr std::size_t kBudget = std::size_t(512) << 10;

// The key's bytes from i on (fewer than eight) as one word, at its low
// end: a multiply carries a difference only upwards, and the index is the
// low bits. Read as the word that ends with them, not copied by a call.
inline std::uint64_t KeyTail(const CellKey& k, std::size_t i)
{
    const std::size_t rest = k.length - i;
    std::uint64_t tail = 0;
    if (rest > 0 && k.length >= 8) {
        std::memcpy(&tail, k.bytes + k.length - 8, 8);
        tail >>= 8 * (8 - rest);
    } else {
        for (std::size_t j = rest; j-- > 0;)
            tail = tail << 8 | k.bytes[i + j];
    }
    return tail;
}

std::uint64_t HashByMultiply(const CellKey& k)
{
    // Eight bytes at a time, each word mixed in by a multiply.
    std::uint64_t h =
        (std::uint64_t(k.width) << 40) ^ (std::uint64_t(k.height) << 24) ^ (std::uint64_t(k.scale) << 8) ^ k.length;
    const auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    };
    std::size_t i = 0;
    for (; i + 8 <= k.length; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, k.bytes + i, 8);
        mix(w);
    }
    mix(KeyTail(k, i));
    return h ^ (h >> 32);
}

#if VARNEL_X86_64_CODE
// Read before any paint: a function's static would be tested on every
// look-up.
const bool g_crc = (__builtin_cpu_init(), __builtin_cpu_supports("sse4.2"));
const bool g_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// The same words through the processor's CRC instruction, the even and
// the odd ones in two lanes for 64 bits, the last word ending with the
// key (it may overlap the one before: the length is in the head). A hash
// of two keys alike costs a picture kept, never a wrong one: keys are
// compared.
__attribute__((target("sse4.2"))) inline std::uint64_t HashByCrc(const CellKey& k)
{
    const std::size_t n = k.length;
    std::uint64_t a = (std::uint64_t(k.width) << 40) ^ (std::uint64_t(k.height) << 24) ^
                      (std::uint64_t(k.scale) << 8) ^ n;
    std::uint64_t b = ~a;
    const auto word = [&k](std::size_t at) {
        std::uint64_t w;
        std::memcpy(&w, k.bytes + at, 8);
        return w;
    };
    if (n < 8)
        return a << 32 | _mm_crc32_u64(b, KeyTail(k, 0));
    std::size_t i = 0;
    for (; i + 16 < n; i += 16) {
        a = _mm_crc32_u64(a, word(i));
        b = _mm_crc32_u64(b, word(i + 8));
    }
    if (i + 8 < n)
        a = _mm_crc32_u64(a, word(i));
    b = _mm_crc32_u64(b, word(n - 8));
    return a << 32 | b;
}

inline std::uint64_t HashOf(const CellKey& k) { return g_crc ? HashByCrc(k) : HashByMultiply(k); }
#else
inline std::uint64_t HashOf(const CellKey& k) { return HashByMultiply(k); }
#endif

struct Entry;
using PaintFn = void (*)(const Entry& e, uchar* dst, qsizetype stride);

// A picture and its key in one block. Most of a cell is its background:
// only the box around what differs from it (the ink) is kept, after the
// key's bytes; the rest is filled again as it is copied. The way to copy
// is chosen once, when the picture is kept.
struct Entry {
    std::uint64_t hash = 0;
    std::uint64_t lastUse = 0;
    PaintFn paint = nullptr;
    std::uint32_t slot = 0;  // in Cache::entries
    std::uint32_t bytes = 0;  // of the whole block
    std::uint32_t background = 0;
    std::uint16_t width = 0, height = 0;  // device pixels
    std::uint16_t boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;
    // The key's head; its bytes follow the entry.
    std::uint16_t keyWidth = 0, keyHeight = 0;
    std::uint8_t keyScale = 0, keyLength = 0;

    const unsigned char* KeyBytes() const { return reinterpret_cast<const unsigned char*>(this + 1); }
    unsigned char* KeyBytes() { return reinterpret_cast<unsigned char*>(this + 1); }
    static std::size_t PixelOffset(std::size_t keyLength) { return sizeof(Entry) + ((keyLength + 3) & ~std::size_t(3)); }
    const uchar* Box() const { return reinterpret_cast<const uchar*>(this) + PixelOffset(keyLength); }
    uchar* Box() { return reinterpret_cast<uchar*>(this) + PixelOffset(keyLength); }
    bool Holds(const CellKey& k) const
    {
        return keyWidth == k.width && keyHeight == k.height && keyScale == k.scale && keyLength == k.length &&
               std::memcmp(KeyBytes(), k.bytes, k.length) == 0;
    }
};

Entry* NewEntry(const CellKey& key, int width, int height, int boxWidth, int boxHeight)
{
    const std::size_t size = Entry::PixelOffset(key.length) + std::size_t(boxWidth) * std::size_t(boxHeight) * 4;
    void* block = ::operator new(size);
    auto* e = new (block) Entry;
    e->keyWidth = key.width;
    e->keyHeight = key.height;
    e->keyScale = key.scale;
    e->keyLength = key.length;
    std::memcpy(e->KeyBytes(), key.bytes, key.length);
    e->width = std::uint16_t(width);
    e->height = std::uint16_t(height);
    e->boxWidth = std::uint16_t(boxWidth);
    e->boxHeight = std::uint16_t(boxHeight);
    e->bytes = std::uint32_t(size);
    return e;
}

void DeleteEntry(Entry* e)
{
    e->~Entry();
    ::operator delete(e);
}

// Pictures by the hash of their keys, in one array probed in order: a
// look-up costs one miss in the array and then the picture it finds.
class HashIndex {
public:
    Entry* Find(std::uint64_t hash) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& s = m_slots[i];
            if (s.entry == nullptr || s.hash == hash)
                return s.entry;
        }
    }
    void Insert(std::uint64_t hash, Entry* e)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        std::size_t i = hash & Mask();
        while (m_slots[i].entry != nullptr)
            i = (i + 1) & Mask();
        m_slots[i] = Slot{hash, e};
        ++m_used;
    }
    void Erase(std::uint64_t hash)
    {
        if (m_slots.empty())
            return;
        std::size_t i = hash & Mask();
        while (m_slots[i].entry != nullptr && m_slots[i].hash != hash)
            i = (i + 1) & Mask();
        if (m_slots[i].entry == nullptr)
            return;
        // Pull back the slots after the hole that their own place lies at
        // or before it, so that no probe stops short of them.
        for (std::size_t j = (i + 1) & Mask(); m_slots[j].entry != nullptr; j = (j + 1) & Mask()) {
            const std::size_t home = m_slots[j].hash & Mask();
            const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
            if (movable) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = Slot{};
        --m_used;
    }

    std::size_t Size() const { return m_used; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        Entry* entry = nullptr;
    };
    std::size_t Mask() const { return m_slots.size() - 1; }
    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        m_used = 0;
        for (const Slot& s : old)
            if (s.entry != nullptr)
                Insert(s.hash, s.entry);
    }
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

struct Cache {
    // By hash; two keys of one hash (as good as never) keep only the first.
    HashIndex index;
    std::vector<Entry*> entries;
    std::size_t bytes = 0;
    std::uint64_t clock = 0;
    double budgetScale = 1;

    void Remove(Entry* e)
    {
        index.Erase(e->hash);
        entries[e->slot] = entries.back();
        entries[e->slot]->slot = e->slot;
        entries.pop_back();
        bytes -= e->bytes;
        DeleteEntry(e);
    }

    // Over the bound: the least recently used quarter goes at once, so
    // the cost of choosing is spread over many pictures kept.
    void Evict(std::size_t budget)
    {
        std::vector<std::uint64_t> uses;
        uses.reserve(entries.size());
        for (const Entry* e : entries)
            uses.push_back(e->lastUse);
        const std::size_t cut = uses.size() / 4;
        std::nth_element(uses.begin(), uses.begin() + std::ptrdiff_t(cut), uses.end());
        const std::uint64_t oldest = uses[cut];
        for (std::size_t i = entries.size(); i-- > 0;)
            if (i < entries.size() && entries[i]->lastUse < oldest)
                Remove(entries[i]);
        while (bytes > budget && !entries.empty())
            Remove(entries.front());
        VARNEL_ASSERT(bytes <= budget);
    }
};

// Made before any window paints, and never destroyed: pictures may be
// kept until the program's last paint. Not a function's static, whose
// guard every look-up would test.
Cache* const g_cache = new Cache;

Cache& TheCache() { return *g_cache; }

#if VARNEL_X86_64_CODE
// A cell's row is a few dozen bytes: the call into memcpy and its choice
// of method cost more than the copy. With AVX2 a row is a few 32-byte
// stores of the background and moves of the box's part, the last of each
// overlapping the one before; the order is fills, then the box, so the
// box's pixels land last. The numbers of stores and moves are the
// picture's, fixed when it is kept.
__attribute__((target("avx2"), always_inline)) inline void Move32(uchar* to, const uchar* from)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
}

__attribute__((target("avx2"), always_inline)) inline void Fill32(uchar* to, __m256i colour)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), colour);
}

// A picture is at most 16 rows high at a scale of 1: its runs of rows
// are straight code entered at the run's length, with no count kept and
// tested per row.
template <typename Row>
__attribute__((target("avx2"), always_inline)) inline void RepeatRows(int rows, Row row)
{
    for (; rows > 16; --rows)
        row();
    switch (rows) {
    case 16: row(); [[fallthrough]];
    case 15: row(); [[fallthrough]];
    case 14: row(); [[fallthrough]];
    case 13: row(); [[fallthrough]];
    case 12: row(); [[fallthrough]];
    case 11: row(); [[fallthrough]];
    case 10: row(); [[fallthrough]];
    case 9: row(); [[fallthrough]];
    case 8: row(); [[fallthrough]];
    case 7: row(); [[fallthrough]];
    case 6: row(); [[fallthrough]];
    case 5: row(); [[fallthrough]];
    case 4: row(); [[fallthrough]];
    case 3: row(); [[fallthrough]];
    case 2: row(); [[fallthrough]];
    case 1: row(); [[fallthrough]];
    default: break;
    }
}

template <int kStores>
__attribute__((target("avx2"), always_inline)) inline uchar* FillRows(uchar* dst, qsizetype stride, std::size_t n,
                                                                     int rows, __m256i colour)
{
    RepeatRows(rows, [&]() __attribute__((target("avx2"), always_inline)) {
        if constexpr (kStores > 1)
            Fill32(dst, colour);
        if constexpr (kStores > 2)
            Fill32(dst + 32, colour);
        if constexpr (kStores > 3)
            Fill32(dst + 64, colour);
        Fill32(dst + n - 32, colour);
        dst += stride;
    });
    return dst;
}

// Rows of 32 to 128 bytes whose box is 32 to 128 bytes wide and leaves at
// most 32 bytes on either side: one store at each end covers the sides.
// The stores may alias the entry, so everything is read from it first.
// An inked row is addressed from the box's left edge, the sides by their
// distance from it.
template <int kRowStores, int kBoxMoves>
__attribute__((target("avx2"))) void PaintByAvx2(const Entry& e, uchar* dst, qsizetype stride)
{
    const __m256i colour = _mm256_set1_epi32(int(e.background));
    const std::size_t n = std::size_t(e.width) * 4, box = std::size_t(e.boxWidth) * 4;
    const std::size_t left = std::size_t(e.boxLeft) * 4;
    const int above = e.boxTop, inked = e.boxHeight, below = e.height - e.boxTop - e.boxHeight;
    const uchar* src = e.Box();
    dst = FillRows<kRowStores>(dst, stride, n, above, colour);
    uchar* at = dst + left;
    const qsizetype toLeft = -qsizetype(left), toRight = qsizetype(n - 32 - left);
    RepeatRows(inked, [&]() __attribute__((target("avx2"), always_inline)) {
        Fill32(at + toLeft, colour);
        Fill32(at + toRight, colour);
        if constexpr (kBoxMoves > 1)
            Move32(at, src);
        if constexpr (kBoxMoves > 2)
            Move32(at + 32, src + 32);
        if constexpr (kBoxMoves > 3)
            Move32(at + 64, src + 64);
        Move32(at + box - 32, src + box - 32);
        at += stride;
        src += box;
    });
    FillRows<kRowStores>(at - left, stride, n, below, colour);
}

// Bytes [from, to) of a row, to at least 32, by stores that may reach
// before from (into what is written after them).
__attribute__((target("avx2"), always_inline)) inline void FillSpan(uchar* row, std::size_t from, std::size_t to,
                                                                   __m256i colour)
{
    for (; from + 32 < to; from += 32)
        Fill32(row + from, colour);
    Fill32(row + to - 32, colour);
}

// Rows and boxes of 32 bytes or more of any other size (a large scale).
__attribute__((target("avx2"))) void PaintByAvx2Any(const Entry& e, uchar* dst, qsizetype stride)
{
    const __m256i colour = _mm256_set1_epi32(int(e.background));
    const std::size_t n = std::size_t(e.width) * 4, box = std::size_t(e.boxWidth) * 4;
    const std::size_t left = std::size_t(e.boxLeft) * 4, right = left + box;
    const int above = e.boxTop, inked = e.boxHeight, below = e.height - e.boxTop - e.boxHeight;
    const uchar* src = e.Box();
    for (int rows = above; rows > 0; --rows, dst += stride)
        FillSpan(dst, 0, n, colour);
    for (int rows = inked; rows > 0; --rows, dst += stride, src += box) {
        if (left > 0)
            FillSpan(dst, 0, std::max<std::size_t>(left, 32), colour);
        if (right < n)
            FillSpan(dst, std::min(right, n - 32), n, colour);
        std::size_t at = 0;
        for (; at + 32 < box; at += 32)
            Move32(dst + left + at, src + at);
        Move32(dst + left + box - 32, src + box - 32);
    }
    for (int rows = below; rows > 0; --rows, dst += stride)
        FillSpan(dst, 0, n, colour);
}
#endif

// Any other size (a narrow window, a large scale), and any processor
// without AVX2.
void PaintByWords(const Entry& e, uchar* dst, qsizetype stride)
{
    const std::size_t box = std::size_t(e.boxWidth) * 4;
    const uchar* src = e.Box();
    for (int row = 0; row < e.height; ++row, dst += stride) {
        auto* words = reinterpret_cast<std::uint32_t*>(dst);
        std::fill(words, words + e.width, e.background);
        if (row >= e.boxTop && row < e.boxTop + e.boxHeight) {
            std::memcpy(dst + std::size_t(e.boxLeft) * 4, src, box);
            src += box;
        }
    }
}

#if VARNEL_X86_64_CODE
template <int kRowStores>
PaintFn PaintByAvx2For(int boxMoves)
{
    switch (boxMoves) {
    case 1: return PaintByAvx2<kRowStores, 1>;
    case 2: return PaintByAvx2<kRowStores, 2>;
    case 3: return PaintByAvx2<kRowStores, 3>;
    default: return PaintByAvx2<kRowStores, 4>;
    }
}

PaintFn ChoosePaint(const Entry& e)
{
    const int n = e.width * 4, box = e.boxWidth * 4, left = e.boxLeft * 4, right = n - left - box;
    if (!g_avx2 || n < 32 || (e.boxHeight > 0 && box < 32))
        return PaintByWords;
    if (n > 128 || (e.boxHeight > 0 && (box < 32 || box > 128 || left > 32 || right > 32)))
        return PaintByAvx2Any;
    const int rowStores = (n + 31) / 32, boxMoves = std::max(1, (box + 31) / 32);
    switch (rowStores) {
    case 1: return PaintByAvx2For<1>(boxMoves);
    case 2: return PaintByAvx2For<2>(boxMoves);
    case 3: return PaintByAvx2For<3>(boxMoves);
    default: return PaintByAvx2For<4>(boxMoves);
    }
}
#else
PaintFn ChoosePaint(const Entry&) { return PaintByWords; }
#endif

// The box around the pixels of the w x h picture at from (rows stride
// bytes apart) that differ from its top left one, widened to eight pixels
// where the picture has them so that its rows copy by whole moves.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};
Box InkBox(const uchar* from, qsizetype stride, int w, int h, std::uint32_t background)
{
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(from + y * stride);
        for (int x = 0; x < w; ++x)
            if (row[x] != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return Box{};
    Box b{left, top, right - left + 1, bottom - top + 1};
    if (b.width < 8 && w >= 8) {
        b.width = 8;
        b.left = std::min(b.left, w - 8);
    }
    return b;
}

// What a copy needs of the surface, asked of the toolkit once per image
// data rather than once per cell: the image's cache key names its data
// and changes with any change of it (size, format, scale, a detach).
// Whether the data is shared is asked every time, since a copy of the
// image may have been taken since.
struct SurfaceFacts {
    const QImage* image = nullptr;
    qint64 cacheKey = 0;
    uchar* bits = nullptr;
    qsizetype stride = 0;
    int width = 0, height = 0;
    bool words = false;  // 32 bits a pixel
};
SurfaceFacts g_surface;

const SurfaceFacts& FactsOf(QImage& image)
{
    SurfaceFacts& f = g_surface;
    if (&image != f.image || image.cacheKey() != f.cacheKey || !image.isDetached()) {
        f.bits = WritableBits(image);  // detaches a shared image: its key changes
        f.image = &image;
        f.cacheKey = image.cacheKey();
        f.stride = image.bytesPerLine();
        f.width = image.width();
        f.height = image.height();
        f.words = image.depth() == 32;
    }
    return f;
}

Entry* Find(const CellKey& key)
{
    Cache& cache = TheCache();
    Entry* e = cache.index.Find(HashOf(key));
    return e != nullptr && e->Holds(key) ? e : nullptr;
}

}  // namespace

bool CellImagesUsable(double dpr)
{
    if (platform_seam::CellImagesOff())
        return false;
    return dpr == 1 || (dpr > 1 && std::floor(dpr) == dpr && dpr <= 8);
}

bool DrawCellImage(const CellKey& key, QImage& image, int x, int y)
{
    if (key.overflow)
        return false;
    Entry* e = Find(key);
    if (e == nullptr)
        return false;
    const SurfaceFacts& f = FactsOf(image);
    if (!f.words || x < 0 || y < 0 || x + e->width > f.width || y + e->height > f.height)
        return false;
    e->lastUse = ++TheCache().clock;
    // Same format, no scaling, no clip: a copy of rows.
    e->paint(*e, f.bits + y * f.stride + std::size_t(x) * 4, f.stride);
    return true;
}

void KeepCellImage(const CellKey& key, const QImage& image, int x, int y)
{
    const int dpr = key.scale;
    if (key.overflow || image.depth() != 32)
        return;
    Cache& cache = TheCache();
    const int w = key.width * dpr, h = key.height * dpr;
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF || x < 0 || y < 0 || x + w > image.width() ||
        y + h > image.height())
        return;
    const std::uint64_t hash = HashOf(key);
    if (cache.index.Find(hash) != nullptr)
        return;
    const qsizetype stride = image.bytesPerLine();
    const uchar* from = image.constBits() + y * stride + std::size_t(x) * 4;
    const std::uint32_t background = *reinterpret_cast<const std::uint32_t*>(from);
    const Box box = InkBox(from, stride, w, h, background);
    Entry* e = NewEntry(key, w, h, box.width, box.height);
    e->hash = hash;
    e->lastUse = ++cache.clock;
    e->background = background;
    e->boxLeft = std::uint16_t(box.left);
    e->boxTop = std::uint16_t(box.top);
    const std::size_t boxBytes = std::size_t(box.width) * 4;
    for (int row = 0; row < box.height; ++row)
        std::memcpy(e->Box() + row * boxBytes, from + (box.top + row) * stride + std::size_t(box.left) * 4, boxBytes);
    // A picture is of its key's size at its key's scale.
    VARNEL_ASSERT(e->width == e->keyWidth * e->keyScale && e->height == e->keyHeight * e->keyScale);
    e->paint = ChoosePaint(*e);
    e->slot = std::uint32_t(cache.entries.size());
    cache.entries.push_back(e);
    cache.index.Insert(hash, e);
    cache.bytes += e->bytes;
    cache.budgetScale = std::max(cache.budgetScale, double(dpr * dpr));
    const auto budget = std::size_t(double(kBudget) * cache.budgetScale);
    if (cache.bytes > budget)
        cache.Evict(budget);
    VARNEL_ASSERT(cache.bytes <= budget && cache.entries.size() == cache.index.Size());
}

std::size_t CellImageBudget() { return kBudget; }
std::size_t CellImageBytes() { return TheCache().bytes; }

void ForgetCellImages()
{
    Cache& cache = TheCache();
    while (!cache.entries.empty())
        cache.Remove(cache.entries.back());
    cache.budgetScale = 1;
}
std::size_t CellImageCount() { return TheCache().entries.size(); }

}  // namespace platform_internal
