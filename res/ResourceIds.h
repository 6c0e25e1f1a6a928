// Identifiers of the program's resources, controls and commands.
#pragma once

#include "platform/public/WinTypes.h"

constexpr UINT IDD_BYTEGRID_DIALOG = 102;
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDR_MAIN_MENU = 129;
constexpr UINT IDD_ABOUT = 130;
constexpr UINT IDC_GRID_FRAME = 1002;
constexpr UINT IDC_ABOUT_TEXT = 1005;
constexpr UINT ID_ENCODING_WIN = 32777;
constexpr UINT ID_ENCODING_DOS = 32778;
constexpr UINT ID_HELP_ABOUT = 32780;
// ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE and ID_HELP are the framework's.
