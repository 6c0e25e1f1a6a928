// The program's resources in one table: each resource is defined once here.
// Texts are UTF-8; every resource is tagged Russian.
#include "res/VarnelResources.h"

#include "platform/public/CWnd.h"
#include "res/IconData.h"
#include "res/ResourceIds.h"

namespace {

constexpr DialogControlTemplate kByteGridControls[] = {
    // Only its top-left corner matters: it is where the grid starts.
    {IDC_GRID_FRAME, WC_STATIC, "", WS_CHILD | WS_DISABLED | WS_BORDER | WS_GROUP, 0, 6, 6, 138, 102},
};

constexpr DialogControlTemplate kAboutControls[] = {
    {IDC_ABOUT_TEXT, WC_STATIC, "", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 7, 7, 172, 65},
};

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;

constexpr DialogTemplate kDialogs[] = {
    {IDD_BYTEGRID_DIALOG, LANG_RUSSIAN_RUSSIA, "Varnel", kDialogStyle | WS_VISIBLE, WS_EX_APPWINDOW,
     0, 0, 256, 114, IDR_MAIN_MENU, 8, "MS Shell Dlg", kByteGridControls},
    {IDD_ABOUT, LANG_RUSSIAN_RUSSIA, "О программе", kDialogStyle, 0,
     0, 0, 186, 73, 0, 8, "MS Shell Dlg", kAboutControls},
};

constexpr MenuItemTemplate kFileItems[] = {
    {"Открыть", ID_FILE_OPEN, MF_ENABLED, {}},
    {"Закрыть", ID_FILE_CLOSE, MF_GRAYED, {}},
    {"Сохранить", ID_FILE_SAVE, MF_GRAYED, {}},
};

constexpr MenuItemTemplate kEncodingItems[] = {
    {"Win", ID_ENCODING_WIN, MF_ENABLED, {}},
    {"DOS", ID_ENCODING_DOS, MF_ENABLED, {}},
};

constexpr MenuItemTemplate kViewItems[] = {
    {"Кодировка символов", 0, MF_POPUP, kEncodingItems},
};

constexpr MenuItemTemplate kHelpItems[] = {
    {"О программе", ID_HELP_ABOUT, MF_ENABLED, {}},
};

constexpr MenuItemTemplate kMainMenuItems[] = {
    {"Файл", 0, MF_POPUP, kFileItems},
    {"Отображение", 0, MF_POPUP, kViewItems},
    {"Помощь", 0, MF_POPUP, kHelpItems},
};

constexpr MenuTemplate kMenus[] = {
    {IDR_MAIN_MENU, LANG_RUSSIAN_RUSSIA, kMainMenuItems},
};

constexpr VersionTemplate kVersion = {
    {1, 0, 0, 1}, {1, 0, 0, 1}, "1.0.0.1", "1.0.0.1", "Varnel", "Varnel", VFT_APP, 0,
};

}  // namespace

const ResourceTable& VarnelResources()
{
    // The images' lengths come from another file, so these tables are
    // made on first use rather than at static initialisation, whose order
    // between files is not fixed.
    static const IconImage mainIconImages[] = {
        {48, g_iconPng48, g_iconPng48Length},
        {32, g_iconPng32, g_iconPng32Length},
        {24, g_iconPng24, g_iconPng24Length},
        {16, g_iconPng16, g_iconPng16Length},
    };
    static const IconTemplate icons[] = {
        {IDR_MAINFRAME, LANG_RUSSIAN_RUSSIA, mainIconImages},
    };
    static const ResourceTable table = {kDialogs, kMenus, icons, &kVersion};
    return table;
}
