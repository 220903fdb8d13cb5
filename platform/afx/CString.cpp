#include "platform/afx/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/afx/CWinApp.h"
#include "platform/loader.h"

namespace {

bool isSpace(WCHAR c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

WCHAR toUpper(WCHAR c) {
    if (c >= u'a' && c <= u'z')
        return WCHAR(c - 32);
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
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CString::CompareNoCase(LPCWSTR other) const {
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
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(size_t(first), size_t(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(m_text.size() - size_t(count)));
}

int CString::Find(WCHAR c, int start) const {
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
    return count;
}

void CString::Format(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string out;
    for (const WCHAR* p = format; p && *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        if (p[1] == u'%') {
            out += u'%';
            ++p;
            continue;
        }
        // Copy the conversion's flags, width and precision into a narrow printf format.
        std::string conversion = "%";
        ++p;
        while (*p && std::u16string_view(u"-+ #0").find(*p) != std::u16string_view::npos)
            conversion += char(*p++);
        int width = -1, precision = -1;
        bool hasPrecision = false;
        if (*p == u'*') {
            width = va_arg(args, int);
            ++p;
        } else {
            for (; *p >= u'0' && *p <= u'9'; ++p)
                width = (width < 0 ? 0 : width * 10) + (*p - u'0');
        }
        if (*p == u'.') {
            hasPrecision = true;
            precision = 0;
            ++p;
            if (*p == u'*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                for (; *p >= u'0' && *p <= u'9'; ++p)
                    precision = precision * 10 + (*p - u'0');
            }
        }
        bool isLong = false;
        while (*p == u'l' || *p == u'h') {
            isLong = isLong || *p == u'l';
            ++p;
        }
        if (width >= 0)
            conversion += std::to_string(width);
        if (hasPrecision)
            conversion += "." + std::to_string(precision);
        char buffer[512];
        switch (*p) {
        case u'd':
        case u'i':
            std::snprintf(buffer, sizeof buffer, (conversion + "d").c_str(), va_arg(args, int));
            break;
        case u'u':
        case u'x':
        case u'X':
            std::snprintf(buffer, sizeof buffer, (conversion + char(*p)).c_str(),
                          va_arg(args, unsigned int));
            break;
        case u'g':
        case u'f':
        case u'e':
        case u'G':
        case u'E':
            std::snprintf(buffer, sizeof buffer, (conversion + char(*p)).c_str(),
                          va_arg(args, double));
            break;
        case u'c':
            buffer[0] = 0;
            out += WCHAR(va_arg(args, int));
            break;
        case u's': {
            buffer[0] = 0;
            LPCWSTR text = va_arg(args, LPCWSTR);
            std::u16string s = text ? text : u"(null)";
            if (hasPrecision && precision >= 0 && size_t(precision) < s.size())
                s.resize(size_t(precision));
            bool left = conversion.find('-') != std::string::npos;
            if (width > int(s.size()))
                s = left ? s + std::u16string(width - s.size(), u' ')
                         : std::u16string(width - s.size(), u' ') + s;
            out += s;
            break;
        }
        default:
            // An unknown conversion is copied as written.
            buffer[0] = 0;
            out += u'%';
            if (!*p)
                --p;
            else
                out += *p;
            break;
        }
        for (const char* b = buffer; *b; ++b)
            out += char16_t(static_cast<unsigned char>(*b));
        (void)isLong;
    }
    va_end(args);
    m_text = std::move(out);
}

LPWSTR CString::GetBuffer(int minLength) {
    if (minLength > GetLength())
        m_text.resize(size_t(minLength));
    return m_text.data();
}

void CString::ReleaseBuffer(int length) {
    if (length < 0) {
        auto end = m_text.find(u'\0');
        if (end != std::u16string::npos)
            m_text.resize(end);
    } else {
        m_text.resize(size_t(std::min(length, GetLength())));
    }
}

bool CString::LoadString(UINT id) {
    WCHAR buffer[1024];
    int length = LoadStringW(AfxGetResourceHandle(), id, buffer, 1024);
    if (length <= 0)
        return false;
    m_text.assign(buffer, size_t(length));
    return true;
}
