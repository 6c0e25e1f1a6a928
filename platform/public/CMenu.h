// A window's menu, addressed by command identifier or position.
#pragma once

#include "platform/public/CString.h"
#include "platform/public/WinTypes.h"

class CMenu {
public:
    CMenu() = default;
    HMENU m_hMenu = nullptr;
    // The layer keeps one CMenu per menu handle; null for a null handle.
    static CMenu* FromHandle(HMENU menu);

    // Both return the previous state (MF_CHECKED / MF_GRAYED bits), or
    // 0xFFFFFFFF when the item does not exist.
    UINT CheckMenuItem(UINT idOrPosition, UINT flags);
    UINT EnableMenuItem(UINT idOrPosition, UINT flags);
    UINT GetMenuState(UINT idOrPosition, UINT flags) const;
    int GetMenuString(UINT idOrPosition, CString& text, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;  // 0xFFFFFFFF for a pop-up
    CMenu* GetSubMenu(int position) const;
};
