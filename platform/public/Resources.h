// The program's own resources, as tables the layer reads: dialog
// templates, menus, icons and the version block.
#pragma once

#include <cstddef>
#include <span>

#include "platform/public/WinTypes.h"

constexpr WORD LANG_RUSSIAN_RUSSIA = 1049;

struct DialogControlTemplate {
    UINT id;
    LPCSTR className;  // WC_STATIC, WC_EDIT, ...
    LPCSTR text;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
    UINT id;
    WORD language;
    LPCSTR caption;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;  // dialog units
    UINT menuId;         // 0: no menu
    WORD pointSize;
    LPCSTR faceName;
    std::span<const DialogControlTemplate> controls;
};

struct MenuItemTemplate {
    LPCSTR text;
    UINT id;      // 0 for a pop-up
    UINT flags;   // MF_POPUP, MF_GRAYED, MF_CHECKED
    std::span<const MenuItemTemplate> items;  // of a pop-up
};

struct MenuTemplate {
    UINT id;
    WORD language;
    std::span<const MenuItemTemplate> items;
};

struct IconImage {
    int size;  // width and height in pixels
    const unsigned char* png;
    std::size_t pngLength;
};

struct IconTemplate {
    UINT id;
    WORD language;
    std::span<const IconImage> images;
};

struct VersionTemplate {
    WORD fileVersion[4];
    WORD productVersion[4];
    LPCSTR fileVersionText;
    LPCSTR productVersionText;
    LPCSTR fileDescription;
    LPCSTR productName;
    DWORD fileType;   // VFT_APP
    DWORD fileFlags;
};

constexpr DWORD VFT_APP = 1;

struct ResourceTable {
    std::span<const DialogTemplate> dialogs;
    std::span<const MenuTemplate> menus;
    std::span<const IconTemplate> icons;
    const VersionTemplate* version;
};

// The table the layer looks resources up in; set once at start-up.
void AfxSetResourceTable(const ResourceTable* table);
const ResourceTable* AfxGetResourceTable();
const DialogTemplate* AfxFindDialogTemplate(UINT id);
const MenuTemplate* AfxFindMenuTemplate(UINT id);
const IconTemplate* AfxFindIconTemplate(UINT id);
