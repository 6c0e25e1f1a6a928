// An 8-bit string with the operations the program uses. Texts may hold
// any byte, the character 0 included: the length is stored, never searched.
#pragma once

#include <string>

#include "platform/public/WinTypes.h"

class CString {
public:
    CString() = default;
    CString(const char* text);              // NOLINT: implicit, as the program expects
    CString(const char* text, int length);
    CString(char ch, int repeat = 1);
    CString(const std::string& text) : m_data(text) {}  // NOLINT

    int GetLength() const { return int(m_data.size()); }
    bool IsEmpty() const { return m_data.empty(); }
    void Empty() { m_data.clear(); }
    char GetAt(int index) const { return m_data[std::size_t(index)]; }
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char ch) { m_data[std::size_t(index)] = ch; }

    // A pointer to the characters followed by a terminating 0.
    operator LPCTSTR() const { return m_data.c_str(); }  // NOLINT
    LPCTSTR GetString() const { return m_data.c_str(); }
    const std::string& str() const { return m_data; }

    // printf conventions; a %c of 0 stores one character 0.
    void Format(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));

    // Writable buffer of at least minLength characters; ReleaseBuffer(-1)
    // takes the length up to the first 0, any other value as given.
    LPTSTR GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const char* text);
    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend bool operator==(const CString& a, const CString& b) { return a.m_data == b.m_data; }
    friend bool operator==(const CString& a, const char* b) { return a.m_data == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }

private:
    std::string m_data;
};
