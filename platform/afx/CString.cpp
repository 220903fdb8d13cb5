/*
 * Implements CString on top of a std::u16string. Null pointers read as empty text, positions
 * passed to Left, Mid and Right are clamped into the string, and searches return -1 instead of
 * npos. Case mapping and white-space tests work on single UTF-16 code units, so letters outside
 * ASCII and Latin-1 keep their case.
 */
#include "platform/afx/CString.h"

#include <algorithm>
#include <cstdarg>
#include <string>

#include "platform/afx/CWinApp.h"
#include "platform/loader.h"
#include "platform/window.h"

namespace {

bool isSpace(WCHAR c) {
    // The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

WCHAR toUpper(WCHAR c) {
    if (c >= u'a' && c <= u'z')
        return WCHAR(c - 32);
    // Latin-1 lower-case letters sit 32 above their capitals, just as ASCII ones do.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return WCHAR(c - 32);
    return c;
}

} // namespace

WCHAR AfxToLower(WCHAR c) {
    if (c >= u'A' && c <= u'Z')
        return WCHAR(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return WCHAR(c + 32);
    return c;
}

CString& CString::operator=(LPCWSTR text) {
    m_text = text ? text : u"";
    return *this;
}

CString& CString::operator+=(const CString& other) {
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(WCHAR c) {
    m_text += c;
    return *this;
}

CString operator+(const CString& a, const CString& b) {
    return CString(a.m_text + b.m_text);
}

int CString::Compare(LPCWSTR other) const {
    int c = m_text.compare(other ? other : u"");
    // std::u16string::compare can return any signed value; this folds it to -1, 0 or 1, comparing
    // code-unit values.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CString::CompareNoCase(LPCWSTR other) const {
    // Works on copies, so neither string changes; for example, "ABC" against "abd" compares "abc"
    // with "abd" and gives -1.
    CString a(*this), b(other);
    return a.MakeLower().Compare(b.MakeLower());
}

CString& CString::MakeLower() {
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), AfxToLower);
    return *this;
}

CString& CString::MakeUpper() {
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), toUpper);
    return *this;
}

CString& CString::TrimLeft() {
    auto first = std::find_if_not(m_text.begin(), m_text.end(), isSpace);
    m_text.erase(m_text.begin(), first);
    return *this;
}

CString& CString::TrimRight() {
    auto last = std::find_if_not(m_text.rbegin(), m_text.rend(), isSpace);
    // The reverse iterator's base() points just past the last non-space character: for "ab  " that
    // is index 2, so both blanks are erased. Text made only of blanks ends up empty.
    m_text.erase(last.base(), m_text.end());
    return *this;
}

CString CString::Left(int count) const {
    return CString(m_text.substr(0, size_t(std::clamp(count, 0, GetLength()))));
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    // The count is clamped to what remains after first: "hello".Mid(3, 10) gives "lo", and Mid(-1,
    // 2) gives "he".
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(size_t(first), size_t(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    // "hello".Right(2) takes the text from index 3, giving "lo"; a count past the length returns
    // the whole text.
    return CString(m_text.substr(m_text.size() - size_t(count)));
}

int CString::Find(WCHAR c, int start) const {
    // A start equal to the length is allowed; searching for a character from there finds nothing.
    if (start < 0 || start > GetLength())
        return -1;
    auto at = m_text.find(c, size_t(start));
    return at == std::u16string::npos ? -1 : int(at);
}

int CString::Find(LPCWSTR sub, int start) const {
    if (!sub || start < 0 || start > GetLength())
        return -1;
    auto at = m_text.find(sub, size_t(start));
    return at == std::u16string::npos ? -1 : int(at);
}

int CString::ReverseFind(WCHAR c) const {
    auto at = m_text.rfind(c);
    return at == std::u16string::npos ? -1 : int(at);
}

int CString::Replace(WCHAR from, WCHAR to) {
    int count = 0;
    for (auto& c : m_text) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    // Counts every character it replaced, even when from equals to.
    return count;
}

void CString::Format(LPCWSTR format, ...) {
    WCHAR buffer[1024]; // what wvsprintfW may fill
    va_list args;
    va_start(args, format);
    int length = wvsprintfW(buffer, format, args);
    va_end(args);
    // A negative length from wvsprintfW leaves the string empty.
    m_text.assign(buffer, size_t(std::max(length, 0)));
}

LPWSTR CString::GetBuffer(int minLength) {
    // Only ever grows the text, padding it with zeros; the returned pointer is valid until the
    // string next changes.
    if (minLength > GetLength())
        m_text.resize(size_t(minLength));
    return m_text.data();
}

void CString::ReleaseBuffer(int length) {
    if (length < 0) {
        // If the buffer holds no terminator, the whole text stays.
        auto end = m_text.find(u'\0');
        if (end != std::u16string::npos)
            m_text.resize(end);
    } else {
        // This can only shorten the text: a length above the current one leaves the text as it is.
        m_text.resize(size_t(std::min(length, GetLength())));
    }
}

bool CString::LoadString(UINT id) {
    WCHAR buffer[1024];
    int length = LoadStringW(AfxGetResourceHandle(), id, buffer, 1024);
    // On failure the old text stays as it was.
    if (length <= 0)
        return false;
    m_text.assign(buffer, size_t(length));
    return true;
}
