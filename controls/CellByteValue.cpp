#include "controls/CellByteValue.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

int CellByteValue(const char* text, int length)
{
    if (text == nullptr || length <= 0)
        return -1;

    // The conversion is that of a 32-bit strtoul: unsigned long is wider
    // here, so a magnitude beyond 32 bits is saturated to 0xFFFFFFFF by
    // hand, as the narrower one would, and a "-" wraps modulo 2^32.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    errno = 0;
    const unsigned long value = std::strtoul(text, nullptr, 16);
    const unsigned long magnitude = negative ? 0UL - value : value;
    if (errno == ERANGE || magnitude > 0xFFFFFFFFUL)
        return int(std::uint32_t(0xFFFFFFFF));
    return int(std::uint32_t(value));
}
