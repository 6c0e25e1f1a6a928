#include "platform/drawing/CellImages.h"

#include <QImage>

#include <cmath>
#include <list>
#include <unordered_map>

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

struct KeyHash {
    std::size_t operator()(const CellKey& k) const
    {
        // Eight bytes at a time, each word mixed in by a multiply.
        std::uint64_t h = (std::uint64_t(k.width) << 40) ^ (std::uint64_t(k.height) << 24) ^ k.length;
        std::size_t i = 0;
        for (; i + 8 <= k.length; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, k.bytes + i, 8);
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, k.bytes + i, k.length - i);
        h = (h ^ tail) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h ^ (h >> 32));
    }
};

struct Entry {
    CellKey key;
    QImage image;
};

// Least recently used last; a hit moves its entry to the front.
struct Cache {
    std::list<Entry> order;
    std::unordered_map<CellKey, std::list<Entry>::iterator, KeyHash> index;
    std::size_t bytes = 0;
    double budgetScale = 1;
};

Cache& TheCache()
{
    // Toolkit images must not outlive the toolkit's own teardown order.
    static auto* cache = new Cache;
    return *cache;
}

}  // namespace

bool CellImagesUsable(double dpr)
{
    return dpr >= 1 && std::floor(dpr) == dpr && dpr <= 8 && !platform_seam::CellImagesOff();
}

bool DrawCellImage(const CellKey& key, QImage& image, int x, int y)
{
    if (key.overflow)
        return false;
    Cache& cache = TheCache();
    auto it = cache.index.find(key);
    if (it == cache.index.end())
        return false;
    const QImage& cell = it->second->image;
    if (cell.format() != image.format() || x < 0 || y < 0 || x + cell.width() > image.width() ||
        y + cell.height() > image.height())
        return false;
    cache.order.splice(cache.order.begin(), cache.order, it->second);
    // Same format, no scaling, no clip: a copy of rows.
    const std::size_t rowBytes = std::size_t(cell.width()) * 4;
    const qsizetype to = image.bytesPerLine(), from = cell.bytesPerLine();
    uchar* dst = image.bits() + y * to + std::size_t(x) * 4;
    const uchar* src = cell.constBits();
    for (int row = cell.height(); row > 0; --row, dst += to, src += from)
        std::memcpy(dst, src, rowBytes);
    return true;
}

void KeepCellImage(const CellKey& key, const QImage& image, int x, int y, double dpr)
{
    if (key.overflow || image.depth() != 32)
        return;
    Cache& cache = TheCache();
    const int w = int(std::lround(key.width * dpr)), h = int(std::lround(key.height * dpr));
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > image.width() || y + h > image.height())
        return;
    if (cache.index.count(key) != 0)
        return;
    cache.budgetScale = std::max(cache.budgetScale, dpr * dpr);
    Entry entry{key, image.copy(x, y, w, h)};
    cache.bytes += std::size_t(entry.image.sizeInBytes());
    cache.order.push_front(std::move(entry));
    cache.index.emplace(key, cache.order.begin());
    const auto budget = std::size_t(double(kBudget) * cache.budgetScale);
    while (cache.bytes > budget && cache.order.size() > 1) {
        Entry& old = cache.order.back();
        cache.bytes -= std::size_t(old.image.sizeInBytes());
        cache.index.erase(old.key);
        cache.order.pop_back();
    }
}

std::size_t CellImageBudget() { return kBudget; }
std::size_t CellImageBytes() { return TheCache().bytes; }
std::size_t CellImageCount() { return TheCache().order.size(); }

}  // namespace platform_internal
