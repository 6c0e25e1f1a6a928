#include "platform/public/CString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

CString::CString(const char* text) : m_data(text ? text : "") {}

CString::CString(const char* text, int length)
    : m_data(text && length > 0 ? std::string(text, std::size_t(length)) : std::string())
{
}

CString::CString(char ch, int repeat) : m_data(std::size_t(repeat > 0 ? repeat : 0), ch) {}

void CString::Format(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // Written aside first, as the arguments may point into this text.
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // The count, not a search for the end: a %c of 0 stays in the text.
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
    if (!text)
        text = "";
    const std::size_t n = std::strlen(text);
    // A text of the old length (a cell's two digits) takes the old one's
    // place without the general replace; it may overlap the old text.
    if (n == m_data.size()) {
        std::char_traits<char>::move(m_data.data(), text, n);
        return *this;
    }
    m_data.assign(text, n);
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
