// Code pages. The program's texts are UTF-8; a text that is not valid
// UTF-8 is read byte by byte in code page 1251, the program's ANSI page.
#pragma once

#include <string>

#include "platform/public/WinTypes.h"

// Converts from the OEM code page (866) to the ANSI code page (1251),
// byte to byte, stopping at a character 0; source and destination may be
// the same buffer. Always TRUE.
BOOL OemToCharA(LPCSTR source, LPSTR destination);

// The Unicode character of a byte in code page 1251 or 866.
char32_t Cp1251ToUnicode(BYTE b);
char32_t Cp866ToUnicode(BYTE b);

// The byte of code page 1251 for a character; -1 when 1251 has none.
int UnicodeToCp1251(char32_t u);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(const char* text, int length);
void AppendUtf8(std::string& out, char32_t u);

// How the layer reads a text for drawing: UTF-8 when it is valid UTF-8,
// else code page 1251 byte by byte. Returned as UTF-8.
std::string DisplayTextToUtf8(const char* text, int length);
