#include "platform/public/CString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

CString::CString(const char* text) : m_data(text ? text : "") {}

CString::CString(const char* text, int length)
    : m_data(text && length > 0 ? std::string(text, std::size_t(length)) : std::string())
{
}

CString::CString(char ch, int repeat) : m_data(std::size_t(repeat > 0 ? repeat : 0), ch) {}

namespace {

// The conversions a grid refresh formats hundreds of times ("%02X", "%c",
// "0x%08llX", "%d%%"): literal text, %%, %c, and %d %i %u %x %X with an
// optional 0 flag, a width and an l or ll length. Anything else (another
// flag, a precision, a * width, another conversion) is left to vsnprintf;
// the scan decides before any argument is taken.
bool IsSimpleFormat(const char* f)
{
    for (; *f; ++f) {
        if (*f != '%')
            continue;
        ++f;
        if (*f == '%')
            continue;
        if (*f == '0')
            ++f;
        for (int digits = 0; *f >= '0' && *f <= '9'; ++f)
            if (++digits > 2)
                return false;
        if (*f == 'l')
            ++f;
        if (*f == 'l')
            ++f;
        if (!*f || std::strchr("cdiuxX", *f) == nullptr)
            return false;
    }
    return true;
}

// Appends a number in base 10 or 16 with leading zeros or blanks to width.
void AppendNumber(std::string& out, unsigned long long value, bool negative, int base, bool upper, int width,
                  bool zeros)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[24];
    int n = 0;
    do {
        buffer[n++] = digits[value % unsigned(base)];
        value /= unsigned(base);
    } while (value != 0);
    const int length = n + (negative ? 1 : 0);
    if (!zeros)
        out.append(std::size_t(std::max(0, width - length)), ' ');
    if (negative)
        out += '-';
    if (zeros)
        out.append(std::size_t(std::max(0, width - length)), '0');
    while (n > 0)
        out += buffer[--n];
}

void FormatSimple(std::string& out, const char* f, va_list args)
{
    out.clear();
    for (; *f; ++f) {
        if (*f != '%') {
            out += *f;
            continue;
        }
        ++f;
        if (*f == '%') {
            out += '%';
            continue;
        }
        const bool zeros = *f == '0';
        if (zeros)
            ++f;
        int width = 0;
        for (; *f >= '0' && *f <= '9'; ++f)
            width = width * 10 + (*f - '0');
        int longs = 0;
        for (; *f == 'l'; ++f)
            ++longs;
        const char conversion = *f;
        if (conversion == 'c') {
            const char c = char(va_arg(args, int));
            out.append(std::size_t(std::max(0, width - 1)), ' ');
            out += c;
        } else if (conversion == 'd' || conversion == 'i') {
            const long long v = longs == 2 ? va_arg(args, long long) : longs == 1 ? va_arg(args, long) : va_arg(args, int);
            const unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            AppendNumber(out, magnitude, v < 0, 10, false, width, zeros);
        } else {
            const unsigned long long v = longs == 2 ? va_arg(args, unsigned long long)
                                         : longs == 1 ? va_arg(args, unsigned long)
                                                      : va_arg(args, unsigned);
            AppendNumber(out, v, false, conversion == 'u' ? 10 : 16, conversion == 'X', width, zeros);
        }
    }
}

}  // namespace

void CString::Format(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    // A byte as two hex digits and a byte as a character: the 640 texts
    // of every page.
    if (format && format[0] == '%' && format[1] == '0' && format[2] == '2' && format[3] == 'X' && !format[4]) {
        const unsigned v = va_arg(args, unsigned);
        va_end(args);
        if (v <= 0xFF) {
            static const char digits[] = "0123456789ABCDEF";
            const char text[2] = {digits[v >> 4], digits[v & 0xF]};
            m_data.assign(text, 2);
            return;
        }
        va_start(args, format);
    } else if (format && format[0] == '%' && format[1] == 'c' && !format[2]) {
        const char c = char(va_arg(args, int));
        va_end(args);
        m_data.assign(1, c);
        return;
    }
    if (format && IsSimpleFormat(format)) {
        FormatSimple(m_data, format, args);
        va_end(args);
        return;
    }
    va_list again;
    va_copy(again, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        m_data.clear();
    } else if (std::size_t(n) < sizeof small) {
        m_data.assign(small, std::size_t(n));
    } else {
        std::vector<char> big(std::size_t(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        m_data.assign(big.data(), std::size_t(n));
    }
    va_end(again);
}

LPTSTR CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_data.resize(std::size_t(minLength));
    return m_data.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = int(std::strlen(m_data.c_str()));
    m_data.resize(std::size_t(newLength));
}

CString& CString::operator=(const char* text)
{
    m_data = text ? text : "";
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    m_data += other.m_data;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    if (text)
        m_data += text;
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_data += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
