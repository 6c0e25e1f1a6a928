// The icons of the resources: one handle per resource, shared and never
// destroyed, its toolkit icon built when a window first shows it.
#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <map>
#include <unordered_map>

#include "platform/public/Resources.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// Hands out icon handles for resource identifiers and turns a handle into a toolkit icon.
// LoadIconResource makes an entry that only points to its template; IconOf decodes the images on
// first use and keeps the result.
struct IconData {
    const IconTemplate* source = nullptr;
    bool built = false;
    QIcon icon;
};

std::unordered_map<HICON, IconData*>& Icons()
{
    static auto* icons = new std::unordered_map<HICON, IconData*>;
    return *icons;
}

}  // namespace

HICON LoadIconResource(UINT id)
{
    static std::map<UINT, HICON> loaded;
    if (auto it = loaded.find(id); it != loaded.end())
        return it->second;
    const IconTemplate* t = AfxFindIconTemplate(id);
    if (!t)
        return nullptr;
    auto* d = new IconData;
    d->source = t;
    // The handle is a made-up number, not a pointer: the first is 0x40004, the next 0x40008.
    // Entries are never removed, so numbers do not repeat.
    HICON h = reinterpret_cast<HICON>(std::uintptr_t(0x40000) + 4 * (Icons().size() + 1));
    Icons()[h] = d;
    loaded[id] = h;
    return h;
}

QIcon IconOf(HICON icon)
{
    auto it = Icons().find(icon);
    if (it == Icons().end())
        return QIcon();
    IconData* d = it->second;
    if (!d->built && d->source) {
        for (const IconImage& image : d->source->images) {
            QPixmap pixmap;
            // An image that fails to decode is left out, and is not tried again once built is set.
            if (pixmap.loadFromData(image.png, uint(image.pngLength), "PNG"))
                d->icon.addPixmap(pixmap);
        }
        d->built = true;
    }
    return d->icon;
}

}  // namespace platform_internal
