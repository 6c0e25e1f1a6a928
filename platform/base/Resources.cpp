// The program's resource table: templates of dialogs, menus and icons, looked
// up by identifier. Below everything that builds from them.
#include "platform/public/Resources.h"

namespace {

const ResourceTable* g_resources = nullptr;

// The entry with the identifier, preferring the program's language.
template <typename T>
const T* Find(std::span<const T> entries, UINT id)
{
    const T* found = nullptr;
    for (const T& e : entries) {
        if (e.id != id)
            continue;
        if (e.language == LANG_RUSSIAN_RUSSIA)
            return &e;
        if (!found)
            found = &e;
    }
    return found;
}

}  // namespace

void AfxSetResourceTable(const ResourceTable* table) { g_resources = table; }

const ResourceTable* AfxGetResourceTable() { return g_resources; }

const DialogTemplate* AfxFindDialogTemplate(UINT id)
{
    return g_resources ? Find(g_resources->dialogs, id) : nullptr;
}

const MenuTemplate* AfxFindMenuTemplate(UINT id) { return g_resources ? Find(g_resources->menus, id) : nullptr; }

const IconTemplate* AfxFindIconTemplate(UINT id) { return g_resources ? Find(g_resources->icons, id) : nullptr; }
