// The icon images as PNG files, embedded at build time from res/icons/.
#pragma once

#include <cstddef>

extern const unsigned char g_iconPng48[];
extern const std::size_t g_iconPng48Length;
extern const unsigned char g_iconPng32[];
extern const std::size_t g_iconPng32Length;
extern const unsigned char g_iconPng24[];
extern const std::size_t g_iconPng24Length;
extern const unsigned char g_iconPng16[];
extern const std::size_t g_iconPng16Length;
