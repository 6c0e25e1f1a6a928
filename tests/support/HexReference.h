// How a hex cell's text reads as a byte value, written out step by step
// for the tests to compare the program against: a 32-bit strtoul in base
// 16, read back as a signed number, and -1 for an empty text.
#pragma once

#include <cstdint>
#include <string_view>

namespace test_support {

inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline int ReferenceByteValue(std::string_view text)
{
    if (text.empty())
        return -1;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && blank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The prefix counts only when a digit follows it; "0x" alone reads as 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && HexDigitValue(text[i]) >= 0; ++i) {
        magnitude = magnitude * 16 + std::uint64_t(HexDigitValue(text[i]));
        if (magnitude > 0xFFFFFFFFu) {
            overflow = true;
            magnitude = 0xFFFFFFFFu;
        }
    }
    // Out of range, the sign does not matter: the largest value comes back.
    if (overflow)
        return int(std::uint32_t(0xFFFFFFFFu));
    const std::uint32_t value = negative ? std::uint32_t(0u - std::uint32_t(magnitude)) : std::uint32_t(magnitude);
    return int(value);
}

}  // namespace test_support
