// Command targets, message maps and run-time class information.
//
// A message map is a static table of entries; each entry holds a plain
// function (a capture-less lambda made by the ON_... macro) that unpacks
// WPARAM and LPARAM and calls the named handler on the derived class.
// Lookup walks from the most derived map to the base maps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "platform/public/WinTypes.h"

class CCmdTarget;
class CDC;

using AFX_MSG_THUNK = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

// Reflected messages are looked up as this base plus the original message.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

struct AFX_MSGMAP_ENTRY {
    UINT message;  // WM_..., WM_COMMAND, or WM_REFLECT_BASE + WM_COMMAND
    UINT code;     // notification code of a WM_COMMAND entry (0 for commands)
    UINT id;       // command or control identifier of a WM_COMMAND entry
    AFX_MSG_THUNK thunk;  // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    static const CRuntimeClass classCCmdTarget;
    bool IsKindOf(const CRuntimeClass* cls) const;

    // Finds the entry for a message (or a WM_COMMAND with id and code) in
    // this object's maps; returns null when there is none. Every message
    // asks, so a kept answer is found here, in line.
    inline const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

    // Runs the handler of a command (WM_COMMAND id and notification code);
    // FALSE when this target has no entry for it.
    virtual BOOL OnCmdMsg(UINT id, UINT code);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

private:
    // Walks the maps and keeps the answer; apart, so that the path of a
    // kept answer stays short.
    const AFX_MSGMAP_ENTRY* FindAndKeep(UINT message, UINT code, UINT id) const;
};

// The maps are static tables and an object's map follows from its dynamic
// type alone (during construction, the type being constructed), so the
// answer for a type and a message never changes: the last answers are kept
// by type in a small table of fixed size, two to a slot (a newer answer
// takes the place of the older of the two). Keyed by type rather than map,
// a kept answer is found without asking the object for its map. Two to a
// slot: where the types' addresses fall depends on the build, and two
// answers a page needs that share a slot would otherwise take it from each
// other on every page.
namespace afx_answers {

struct Answer {
    const std::type_info* type = nullptr;
    std::uint64_t message = 0;  // the message and the code
    UINT id = 0;
    const AFX_MSGMAP_ENTRY* entry = nullptr;
};
constexpr std::size_t kAnswers = 256;
extern Answer g_answers[kAnswers];

inline std::uint64_t MessageKey(UINT message, UINT code) { return std::uint64_t(message) | std::uint64_t(code) << 32; }

// The first of the slot's two places.
inline std::size_t SlotOf(const std::type_info* type, UINT message, UINT code, UINT id)
{
    const std::uint64_t h = (std::uint64_t(reinterpret_cast<std::uintptr_t>(type)) ^ message ^ (code << 8) ^ (id << 16)) *
                            0x9E3779B97F4A7C15ull;
    return std::size_t(h >> 56) & (kAnswers - 2);
}

inline bool Answers(const Answer& a, const std::type_info* type, std::uint64_t message, UINT id)
{
    return a.type == type && a.message == message && a.id == id;
}

}  // namespace afx_answers

inline const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    using namespace afx_answers;
    const std::type_info* type = &typeid(*this);
    const Answer* slot = &g_answers[SlotOf(type, message, code, id)];
    const std::uint64_t key = MessageKey(message, code);
    if (Answers(slot[0], type, key, id)) [[likely]]
        return slot[0].entry;
    if (Answers(slot[1], type, key, id))
        return slot[1].entry;
    return FindAndKeep(message, code, id);
}

#define DECLARE_MESSAGE_MAP()                     \
public:                                           \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                 \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                             \
    {                                                                           \
        using ThisClass [[maybe_unused]] = theClass;                                           \
        using TheBaseClass = baseClass;                                         \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                  \
            {0, 0, 0, nullptr}};                                           \
        static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                       \
    }

#define DECLARE_DYNAMIC(theClass)                                \
public:                                                          \
    static const CRuntimeClass class##theClass;                  \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(theClass, baseClass)                                          \
    const CRuntimeClass theClass::class##theClass = {#theClass, &baseClass::class##baseClass}; \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return &theClass::class##theClass; }

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

// Handlers: each entry calls the member of the class whose map it is in.
#define ON_MESSAGE(message, memberFxn)                                                 \
    {message, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                 \
         return static_cast<ThisClass*>(t)->memberFxn(w, l);                           \
     }},

#define ON_COMMAND(id, memberFxn)                                                      \
    {WM_COMMAND, 0, UINT(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {           \
         static_cast<ThisClass*>(t)->memberFxn();                                      \
         return 0;                                                                     \
     }},

// A notification of a child control with the given identifier and code.
#define ON_CONTROL(code, id, memberFxn)                                                \
    {WM_COMMAND, UINT(code), UINT(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {  \
         static_cast<ThisClass*>(t)->memberFxn();                                      \
         return 0;                                                                     \
     }},

// A control's own notification, sent back to it by its parent; the plain
// form keeps the parent from seeing it as well.
#define ON_CONTROL_REFLECT(code, memberFxn)                                            \
    {WM_REFLECT_BASE + WM_COMMAND, UINT(code), 0,                                      \
     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                    \
         static_cast<ThisClass*>(t)->memberFxn();                                      \
         return 0;                                                                     \
     }},

#define ON_WM_PAINT()                                                                  \
    {WM_PAINT, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                    \
         static_cast<ThisClass*>(t)->OnPaint();                                        \
         return 0;                                                                     \
     }},

#define ON_WM_ERASEBKGND()                                                             \
    {WM_ERASEBKGND, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {             \
         return static_cast<ThisClass*>(t)->OnEraseBkgnd(CDC::FromHandle(HDC(w)));     \
     }},

#define ON_WM_MOUSEMOVE()                                                              \
    {WM_MOUSEMOVE, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {            \
         static_cast<ThisClass*>(t)->OnMouseMove(UINT(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))); \
         return 0;                                                                     \
     }},

#define ON_WM_LBUTTONDOWN()                                                            \
    {WM_LBUTTONDOWN, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {          \
         static_cast<ThisClass*>(t)->OnLButtonDown(UINT(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))); \
         return 0;                                                                     \
     }},

#define ON_WM_LBUTTONUP()                                                              \
    {WM_LBUTTONUP, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {            \
         static_cast<ThisClass*>(t)->OnLButtonUp(UINT(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))); \
         return 0;                                                                     \
     }},

// A typed character: its code, the repeat count and the key's flags (the
// high word of LPARAM), as MFC unpacks them.
#define ON_WM_CHAR()                                                                   \
    {WM_CHAR, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                 \
         static_cast<ThisClass*>(t)->OnChar(UINT(w), LOWORD(std::uintptr_t(l)), HIWORD(std::uintptr_t(l))); \
         return 0;                                                                     \
     }},

#define ON_WM_CLOSE()                                                                  \
    {WM_CLOSE, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                    \
         static_cast<ThisClass*>(t)->OnClose();                                        \
         return 0;                                                                     \
     }},
