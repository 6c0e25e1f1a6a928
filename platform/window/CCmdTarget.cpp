#include "platform/public/MessageMap.h"

#include <cstddef>
#include <cstdint>

const CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CCmdTarget::GetRuntimeClass() const { return &classCCmdTarget; }

bool CCmdTarget::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

const AFX_MSGMAP_ENTRY* WalkMaps(const AFX_MSGMAP* first, UINT message, UINT code, UINT id)
{
    const bool command = message == WM_COMMAND;
    const bool reflected = message == WM_REFLECT_BASE + WM_COMMAND;
    for (const AFX_MSGMAP* map = first; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->thunk; ++e) {
            if (e->message != message)
                continue;
            if (command && (e->code != code || e->id != id))
                continue;
            if (reflected && e->code != code)
                continue;
            return e;
        }
    }
    return nullptr;
}

// The maps are static tables, so the answer for a class's map and a
// message never changes: the last answers are kept in a small table of
// fixed size (a newer answer takes the slot of an older one).
struct Answer {
    const AFX_MSGMAP* map = nullptr;
    UINT message = 0, code = 0, id = 0;
    const AFX_MSGMAP_ENTRY* entry = nullptr;
};
constexpr std::size_t kAnswers = 256;

Answer g_answers[kAnswers];

std::size_t SlotOf(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    const std::uint64_t h = (std::uint64_t(reinterpret_cast<std::uintptr_t>(map)) ^ message ^ (code << 8) ^ (id << 16)) *
                            0x9E3779B97F4A7C15ull;
    return std::size_t(h >> 56) & (kAnswers - 1);
}

// Apart, so that the path of a kept answer stays short.
[[gnu::noinline]] const AFX_MSGMAP_ENTRY* Remember(Answer& a, const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    a = Answer{map, message, code, id, WalkMaps(map, message, code, id)};
    return a.entry;
}

}  // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    const AFX_MSGMAP* map = GetMessageMap();
    Answer& a = g_answers[SlotOf(map, message, code, id)];
    if (a.map == map && a.message == message && a.code == code && a.id == id) [[likely]]
        return a.entry;
    return Remember(a, map, message, code, id);
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, code, id);
    if (!e)
        return FALSE;
    e->thunk(this, MAKELONG(WORD(id), WORD(code)), 0);
    return TRUE;
}
