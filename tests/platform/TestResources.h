// A small resource table of the layer's tests: dialogs, a menu, an icon.
#pragma once

#include "platform/public/Resources.h"

constexpr UINT IDD_TEST_MAIN = 200;   // at 0, 0, with a menu and a static
constexpr UINT IDD_TEST_ABOUT = 201;  // at 0, 0, no menu, not visible
constexpr UINT IDD_TEST_PLACED = 202;  // at 20, 10
constexpr UINT IDD_TEST_KEYS = 203;   // three tab stops
constexpr UINT IDD_TEST_MNEMONICS = 204;  // with the menu of mnemonics
constexpr UINT IDR_TEST_MENU = 300;
constexpr UINT IDR_TEST_MNEMONIC_MENU = 301;  // titles and items with & letters
constexpr UINT IDR_TEST_ICON = 400;
constexpr UINT IDC_TEST_FRAME = 1002;
constexpr UINT IDC_TEST_TEXT = 1005;
constexpr UINT IDC_TEST_FIRST = 1010;
constexpr UINT IDC_TEST_SECOND = 1011;
constexpr UINT IDC_TEST_THIRD = 1012;
constexpr UINT ID_TEST_OPEN = 0xE101;
constexpr UINT ID_TEST_CLOSE = 0xE102;
constexpr UINT ID_TEST_WIN = 32777;
constexpr UINT ID_TEST_DOS = 32778;
constexpr UINT ID_TEST_ABOUT = 32780;

const ResourceTable& TestResources();
