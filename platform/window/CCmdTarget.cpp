#include "platform/public/MessageMap.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>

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

// The maps are static tables and an object's map follows from its dynamic
// type alone (during construction, the type being constructed), so the
// answer for a type and a message never changes: the last answers are kept
// by type in a small table of fixed size (a newer answer takes the slot of
// an older one). Keyed by type rather than map, a kept answer is found
// without asking the object for its map.
struct Answer {
    const std::type_info* type = nullptr;
    std::uint64_t message = 0;  // the message and the code
    UINT id = 0;
    const AFX_MSGMAP_ENTRY* entry = nullptr;
};
constexpr std::size_t kAnswers = 256;

Answer g_answers[kAnswers];

std::uint64_t MessageKey(UINT message, UINT code) { return std::uint64_t(message) | std::uint64_t(code) << 32; }

std::size_t SlotOf(const std::type_info* type, UINT message, UINT code, UINT id)
{
    const std::uint64_t h = (std::uint64_t(reinterpret_cast<std::uintptr_t>(type)) ^ message ^ (code << 8) ^ (id << 16)) *
                            0x9E3779B97F4A7C15ull;
    return std::size_t(h >> 56) & (kAnswers - 1);
}

}  // namespace

// Apart, so that the path of a kept answer stays short.
[[gnu::noinline]] const AFX_MSGMAP_ENTRY* CCmdTarget::FindAndKeep(UINT message, UINT code, UINT id) const
{
    const std::type_info* type = &typeid(*this);
    Answer& a = g_answers[SlotOf(type, message, code, id)];
    a = Answer{type, MessageKey(message, code), id, WalkMaps(GetMessageMap(), message, code, id)};
    return a.entry;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    const std::type_info* type = &typeid(*this);
    const Answer& a = g_answers[SlotOf(type, message, code, id)];
    if (a.type == type && a.message == MessageKey(message, code) && a.id == id) [[likely]]
        return a.entry;
    return FindAndKeep(message, code, id);
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, code, id);
    if (!e)
        return FALSE;
    e->thunk(this, MAKELONG(WORD(id), WORD(code)), 0);
    return TRUE;
}
