#include "platform/drawing/CellImages.h"
#include "platform/drawing/KeptPictures.h"

#include <QImage>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/base/Base.h"
#include "platform/drawing/SurfaceBits.h"
#include "platform/testing/Seam.h"

namespace platform_internal {

namespace {

// 1 MiB holds the pictures of one page of varied bytes: 256 hex texts,
// enabled (21 x 16 pixels, 1,344 bytes each), and 256 characters in each
// encoding (12 x 16, 768 bytes each), about 740 KiB together, with room
// for the labels around them. So paging through any file copies nearly
// every cell, while the memory stays small. Scaled with the surface's
// pixels at a larger device pixel ratio.
constexpr std::size_t kBudget = std::size_t(1) << 20;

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

// The same words through the processor's CRC instruction, one a word,
// the even and the odd ones in two lanes for 64 bits. A hash of two keys
// alike costs a picture kept, never a wrong one: keys are compared.
__attribute__((target("sse4.2"))) std::uint64_t HashByCrc(const CellKey& k)
{
    std::uint64_t a = (std::uint64_t(k.width) << 40) ^ (std::uint64_t(k.height) << 24) ^
                      (std::uint64_t(k.scale) << 8) ^ k.length;
    std::uint64_t b = ~a;
    std::size_t i = 0;
    for (; i + 16 <= k.length; i += 16) {
        std::uint64_t w0, w1;
        std::memcpy(&w0, k.bytes + i, 8);
        std::memcpy(&w1, k.bytes + i + 8, 8);
        a = _mm_crc32_u64(a, w0);
        b = _mm_crc32_u64(b, w1);
    }
    if (i + 8 <= k.length) {
        std::uint64_t w;
        std::memcpy(&w, k.bytes + i, 8);
        a = _mm_crc32_u64(a, w);
        i += 8;
    }
    b = _mm_crc32_u64(b, KeyTail(k, i));
    return a << 32 | b;
}

std::uint64_t HashOf(const CellKey& k)
{
    static const bool crc = __builtin_cpu_supports("sse4.2");
    return crc ? HashByCrc(k) : HashByMultiply(k);
}

// A picture and its key in one block, the pixels right after the entry:
// a copy touches the entry and its rows, nothing else.
struct Entry {
    CellKey key;
    std::uint64_t hash = 0;
    std::uint64_t lastUse = 0;
    std::size_t slot = 0;  // in Cache::entries
    int width = 0, height = 0;  // device pixels
    std::size_t bytes = 0;

    std::uint32_t* Pixels() { return reinterpret_cast<std::uint32_t*>(this + 1); }
};

Entry* NewEntry(const CellKey& key, int width, int height)
{
    const std::size_t pixels = std::size_t(width) * std::size_t(height) * 4;
    void* block = ::operator new(sizeof(Entry) + pixels);
    auto* e = new (block) Entry;
    e->key = key;
    e->width = width;
    e->height = height;
    e->bytes = sizeof(Entry) + pixels;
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

// A cell's row is a few dozen bytes: the call into memcpy and its choice
// of method cost more than the copy. With AVX2, a row of 32 to 128 bytes
// is two to four 32-byte moves, the last one overlapping the one before;
// the number of moves is chosen once per picture, not on every row.
__attribute__((target("avx2"))) inline void Move32(uchar* to, const uchar* from)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
}

template <int kMoves>
__attribute__((target("avx2"))) void CopyRowsBy32(uchar* dst, qsizetype dstStride, const uchar* src, std::size_t n,
                                                  int rows)
{
    const std::size_t last = n - 32;
    for (; rows > 0; --rows, dst += dstStride, src += n) {
        for (int m = 0; m < kMoves - 1; ++m)
            Move32(dst + 32 * m, src + 32 * m);
        Move32(dst + last, src + last);
    }
}

void CopyRows(uchar* dst, qsizetype dstStride, const uchar* src, std::size_t rowBytes, int rows)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && rowBytes >= 32 && rowBytes <= 128) {
        if (rowBytes <= 64)
            CopyRowsBy32<2>(dst, dstStride, src, rowBytes, rows);
        else if (rowBytes <= 96)
            CopyRowsBy32<3>(dst, dstStride, src, rowBytes, rows);
        else
            CopyRowsBy32<4>(dst, dstStride, src, rowBytes, rows);
        return;
    }
    for (; rows > 0; --rows, dst += dstStride, src += rowBytes)
        std::memcpy(dst, src, rowBytes);
}

Entry* Find(const CellKey& key)
{
    Cache& cache = TheCache();
    Entry* e = cache.index.Find(HashOf(key));
    return e != nullptr && e->key == key ? e : nullptr;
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
    if (e == nullptr || image.depth() != 32 || x < 0 || y < 0 || x + e->width > image.width() ||
        y + e->height > image.height())
        return false;
    // A picture is of its key's size at its key's scale.
    VARNEL_ASSERT(e->width == key.width * key.scale && e->height == key.height * key.scale);
    e->lastUse = ++TheCache().clock;
    // Same format, no scaling, no clip: a copy of rows.
    const std::size_t rowBytes = std::size_t(e->width) * 4;
    const qsizetype to = image.bytesPerLine();
    uchar* dst = WritableBits(image) + y * to + std::size_t(x) * 4;
    CopyRows(dst, to, reinterpret_cast<const uchar*>(e->Pixels()), rowBytes, e->height);
    return true;
}

void KeepCellImage(const CellKey& key, const QImage& image, int x, int y)
{
    const int dpr = key.scale;
    if (key.overflow || image.depth() != 32)
        return;
    Cache& cache = TheCache();
    const int w = key.width * dpr, h = key.height * dpr;
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > image.width() || y + h > image.height())
        return;
    const std::uint64_t hash = HashOf(key);
    if (cache.index.Find(hash) != nullptr)
        return;
    Entry* e = NewEntry(key, w, h);
    e->hash = hash;
    e->lastUse = ++cache.clock;
    const std::size_t rowBytes = std::size_t(w) * 4;
    for (int row = 0; row < h; ++row)
        std::memcpy(reinterpret_cast<uchar*>(e->Pixels()) + row * rowBytes, image.constScanLine(y + row) + x * 4,
                    rowBytes);
    e->slot = cache.entries.size();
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
std::size_t CellImageCount() { return TheCache().entries.size(); }

}  // namespace platform_internal
