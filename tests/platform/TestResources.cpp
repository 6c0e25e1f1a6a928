/*
 * Holds a small set of dialogs, menus and icons as constant tables, so tests can look up resources
 * with known contents. The tables nest by reference: controls sit inside dialogs, items inside
 * popups and bars, images inside icons, and each inner array is declared before the one that uses
 * it. Dialogs name their menu by identifier, so that identifier has to match an entry in the menu
 * table. A single accessor hands out the whole set.
 */
#include "TestResources.h"

#include "platform/public/CWnd.h"

namespace {

// Two plain PNG images: 16 x 16 red and 32 x 32 blue.
const unsigned char kIcon16[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0xf3, 0xff, 0x61, 0x00, 0x00, 0x00, 0x19, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x9f, 0x12, 0xcc, 0x30, 0x6a, 0xc0, 0xa8, 0x01, 0xa3, 0x06, 0x0c, 0x17, 0x03, 0x00, 0x30, 0xc4, 0xfe, 0x10, 0x1c, 0x27, 0xe4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const unsigned char kIcon32[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0x73, 0x7a, 0x7a, 0xf4, 0x00, 0x00, 0x00, 0x2a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0xed, 0xce, 0x21, 0x01, 0x00, 0x00, 0x00, 0x02, 0x20, 0xff, 0x9f, 0xd6, 0x19, 0x16, 0x02, 0x9d, 0x24, 0xed, 0x97, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xc0, 0x39, 0x30, 0x5b, 0x95, 0xf8, 0x6a, 0xdd, 0x52, 0xc7, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// The frame ends at 6 + 138 = 144, so the text starting at 150 stays clear of it. Control
// identifiers repeat in other dialogs and are distinct only within one.
constexpr DialogControlTemplate kMainControls[] = {
    {IDC_TEST_FRAME, WC_STATIC, "", 0x48820000, 0, 6, 6, 138, 102},
    {IDC_TEST_TEXT, WC_STATIC, "Текст", WS_CHILD | WS_VISIBLE, 0, 150, 6, 60, 20},
};

constexpr DialogControlTemplate kAboutControls[] = {
    {IDC_TEST_TEXT, WC_STATIC, "", 0x50020000, 0, 7, 7, 172, 65},
};

// The "-" control lacks WS_TABSTOP and stands between "1" and "2", so tab order by style is 1, 2,
// 3 and differs from plain array order.
constexpr DialogControlTemplate kKeyControls[] = {
    {IDC_TEST_FIRST, WC_STATIC, "1", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 20, 10},
    {IDC_TEST_FRAME, WC_STATIC, "-", WS_CHILD | WS_VISIBLE, 0, 30, 5, 20, 10},
    {IDC_TEST_SECOND, WC_STATIC, "2", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 20, 20, 10},
    {IDC_TEST_THIRD, WC_STATIC, "3", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 35, 20, 10},
};

// Only the placed dialog has a nonzero origin, 20, 10. It and the mnemonics dialog have no
// controls.
constexpr DialogTemplate kDialogs[] = {
    {IDD_TEST_MAIN, LANG_RUSSIAN_RUSSIA, "Varnel", 0x90C800C8, WS_EX_APPWINDOW, 0, 0, 256, 114, IDR_TEST_MENU, 8,
     "MS Shell Dlg", kMainControls},
    {IDD_TEST_ABOUT, LANG_RUSSIAN_RUSSIA, "О программе", 0x80C800C8, 0, 0, 0, 186, 73, 0, 8, "MS Shell Dlg",
     kAboutControls},
    {IDD_TEST_PLACED, LANG_RUSSIAN_RUSSIA, "Placed", 0x80C800C8, 0, 20, 10, 100, 50, 0, 8, "MS Shell Dlg", {}},
    {IDD_TEST_KEYS, LANG_RUSSIAN_RUSSIA, "Keys", 0x80C800C8, 0, 0, 0, 100, 60, 0, 8, "MS Shell Dlg",
     kKeyControls},
    {IDD_TEST_MNEMONICS, LANG_RUSSIAN_RUSSIA, "Mnemonics", 0x90C800C8, 0, 0, 0, 200, 60, IDR_TEST_MNEMONIC_MENU,
     8, "MS Shell Dlg", {}},
};

constexpr MenuItemTemplate kFileItems[] = {
    {"Открыть", ID_TEST_OPEN, 0, {}},
    {"Закрыть", ID_TEST_CLOSE, MF_GRAYED, {}},
};
constexpr MenuItemTemplate kEncodingItems[] = {
    {"Win", ID_TEST_WIN, 0, {}},
    {"DOS", ID_TEST_DOS, 0, {}},
};
// A popup inside a popup, which makes the menu bar three levels deep here.
constexpr MenuItemTemplate kViewItems[] = {
    {"Кодировка символов", 0, MF_POPUP, kEncodingItems},
};
constexpr MenuItemTemplate kHelpItems[] = {
    {"О программе", ID_TEST_ABOUT, 0, {}},
};
constexpr MenuItemTemplate kMenuBar[] = {
    {"Файл", 0, MF_POPUP, kFileItems},
    {"Отображение", 0, MF_POPUP, kViewItems},
    {"Помощь", 0, MF_POPUP, kHelpItems},
};
// The & marks the letter after it as the mnemonic. Command identifiers are those of the plain
// menu, but here the second item is not grayed.
constexpr MenuItemTemplate kMnemonicFileItems[] = {
    {"&Открыть", ID_TEST_OPEN, 0, {}},
    {"&Закрыть", ID_TEST_CLOSE, 0, {}},
};
constexpr MenuItemTemplate kMnemonicHelpItems[] = {
    {"&О программе", ID_TEST_ABOUT, 0, {}},
};
constexpr MenuItemTemplate kMnemonicBar[] = {
    {"&Файл", 0, MF_POPUP, kMnemonicFileItems},
    {"По&мощь", 0, MF_POPUP, kMnemonicHelpItems},
};
constexpr MenuTemplate kMenus[] = {{IDR_TEST_MENU, LANG_RUSSIAN_RUSSIA, kMenuBar},
                                   {IDR_TEST_MNEMONIC_MENU, LANG_RUSSIAN_RUSSIA, kMnemonicBar}};

// The byte counts rely on sizeof seeing the arrays themselves; a pointer would give the wrong
// length.
const IconImage kIconImages[] = {
    {16, kIcon16, sizeof kIcon16},
    {32, kIcon32, sizeof kIcon32},
};
const IconTemplate kIcons[] = {{IDR_TEST_ICON, LANG_RUSSIAN_RUSSIA, kIconImages}};

}  // namespace

const ResourceTable& TestResources()
{
    // Built on the first call; later calls return the same object.
    static const ResourceTable table{kDialogs, kMenus, kIcons, nullptr};
    return table;
}
