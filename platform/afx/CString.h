#pragma once

// The class library's wide string: UTF-16 text with value semantics. Copies share nothing, which
// keeps every device process's strings its own.

#include <string>

#include "platform/types.h"

class CString {
public:
    CString() = default;
    CString(LPCWSTR text) : m_text(text ? text : u"") {}
    CString(LPCWSTR text, int length) : m_text(text ? std::u16string(text, length) : u"") {}
    CString(const std::u16string& text) : m_text(text) {}

    operator LPCWSTR() const { return m_text.c_str(); }
    const std::u16string& str() const { return m_text; }

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    WCHAR GetAt(int index) const { return m_text.at(index); }
    WCHAR operator[](int index) const { return m_text.at(index); }

    CString& operator=(LPCWSTR text);
    CString& operator+=(const CString& other);
    CString& operator+=(WCHAR c);
    friend CString operator+(const CString& a, const CString& b);
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.m_text == (b ? b : u""); }

    int Compare(LPCWSTR other) const;
    int CompareNoCase(LPCWSTR other) const;

    // Lower and upper case for ASCII and Latin-1 letters.
    CString& MakeLower();
    CString& MakeUpper();
    // White space: blank, tab, line feed, vertical tab, form feed, carriage return.
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim() { return TrimRight().TrimLeft(); }

    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    // Index of the first occurrence at or after start, or -1.
    int Find(WCHAR c, int start = 0) const;
    int Find(LPCWSTR sub, int start = 0) const;
    int ReverseFind(WCHAR c) const;
    int Replace(WCHAR from, WCHAR to);

    // printf-style through the platform's wvsprintfW (its conversions: %d %i %u %x %X %c %s %g
    // %f %e with flags, width, precision and '*'); at most 1023 characters.
    void Format(LPCWSTR format, ...);

    // A buffer of at least minLength characters plus a terminator; ReleaseBuffer takes the text
    // up to its terminator (length -1) or its first length characters.
    LPWSTR GetBuffer(int minLength);
    void ReleaseBuffer(int length = -1);

    // String id from the program's resources; false when there is none.
    bool LoadString(UINT id);

private:
    std::u16string m_text;
};

// Lower-case of one character, as CString::MakeLower does it.
WCHAR AfxToLower(WCHAR c);
