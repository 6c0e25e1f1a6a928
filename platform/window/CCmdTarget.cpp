/*
 * Answers two questions about a command target: whether its class descends from another, by
 * following base-class links, and which handler takes a message, by searching message maps from
 * the most derived class towards the root. FindAndKeep does that search and stores the outcome in
 * the shared table g_answers, keyed by dynamic type, message, code and id. OnCmdMsg runs the
 * handler found for a command.
 */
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

// The first match wins, so a handler in a derived class hides one in its bases. The entry with a
// null thunk ends a table.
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

}  // namespace

namespace afx_answers {
Answer g_answers[kAnswers];
}  // namespace afx_answers

[[gnu::noinline]] const AFX_MSGMAP_ENTRY* CCmdTarget::FindAndKeep(UINT message, UINT code, UINT id) const
{
    using namespace afx_answers;
    const std::type_info* type = &typeid(*this);
    Answer* slot = &g_answers[SlotOf(type, message, code, id)];
    // The newer answer moves back one place, dropping the older. A null result is stored too, so a
    // message without a handler is also remembered.
    slot[1] = slot[0];
    slot[0] = Answer{type, MessageKey(message, code), id, WalkMaps(GetMessageMap(), message, code, id)};
    return slot[0].entry;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, code, id);
    if (!e)
        return FALSE;
    e->thunk(this, MAKELONG(WORD(id), WORD(code)), 0);
    return TRUE;
}
