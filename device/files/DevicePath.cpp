/*
 * Splits an absolute backslash path into names. It rejects forbidden characters, over-long text,
 * misplaced wildcards and lone surrogates, and resolves "." and ".." as it goes. The other methods
 * build, print and compare the resulting name lists: text keeps case, key folds it, and isWithin
 * compares names ignoring case. matches implements the * and ? patterns used by searches, with an
 * extra rule for a trailing ".*".
 */
#include "device/files/DevicePath.h"

#include "device/core/Text.h"
#include "platform/errors.h"

namespace device {

namespace {

// These characters are refused anywhere in a path, as are control units below 0x20. Backslash, *
// and ? are not in this list because parse splits on backslashes and allows wildcards in the last
// name; isValidName refuses all three itself.
bool isForbidden(char16_t c) {
    switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'/':
    case u'|':
        return true;
    default:
        return c < 0x20;
    }
}

// A lone surrogate would become U+FFFD on the host, so two device names could meet in one
// host name.
bool hasLoneSurrogate(std::u16string_view name) {
    // Only whether the conversion succeeds matters here; the converted text is thrown away.
    std::string host;
    return !tryToUtf8(name, host);
}

bool matchFrom(std::u16string_view p, std::u16string_view n) {
    // Iterative glob with one back-track point: linear enough for names of 260 units.
    std::size_t pi = 0, ni = 0, star = std::u16string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || foldCase(p[pi]) == foldCase(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ni;
        } else if (star != std::u16string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool DevicePath::isValidName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (isForbidden(c) || c == u'\\' || c == u'*' || c == u'?')
            return false;
    return !hasLoneSurrogate(name);
}

std::uint32_t DevicePath::parse(std::u16string_view text, DevicePath& out, bool allowWildcards) {
    out.m_names.clear();
    if (text.size() > kMaxLength)
        return ERROR_FILENAME_EXCED_RANGE;
    for (char16_t c : text)
        if (isForbidden(c))
            return ERROR_INVALID_NAME;
    if (text.empty() || text.front() != u'\\')
        return ERROR_PATH_NOT_FOUND; // there is no current folder to be relative to
    std::vector<std::u16string_view> raw;
    std::size_t start = 1;
    // Using start <= size lets a trailing backslash yield a final empty name. "\" alone yields one
    // empty name, which is skipped below, so the root parses to no names.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        raw.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Wildcards may only stand in the last non-empty name.
    std::size_t last = raw.size();
    // Empty names left by closing backslashes don't count, so in "\a\*\" the wildcard still sits
    // in the last name.
    while (last > 0 && raw[last - 1].empty())
        --last;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        std::u16string_view name = raw[i];
        if (hasWildcards(name) && (!allowWildcards || i + 1 != last))
            return ERROR_INVALID_NAME;
        if (hasLoneSurrogate(name))
            return ERROR_INVALID_NAME;
        if (name.empty() || name == u".")
            continue;
        if (name == u"..") {
            if (!out.m_names.empty())
                out.m_names.pop_back(); // never above the root
            continue;
        }
        out.m_names.emplace_back(name);
    }
    return 0;
}

DevicePath DevicePath::parent() const {
    DevicePath p = *this;
    if (!p.m_names.empty())
        p.m_names.pop_back();
    return p;
}

DevicePath DevicePath::child(std::u16string_view name) const {
    DevicePath p = *this;
    p.m_names.emplace_back(name);
    return p;
}

std::u16string DevicePath::text() const {
    if (m_names.empty())
        return u"\\";
    std::u16string s;
    for (const auto& n : m_names) {
        s += u'\\';
        s += n;
    }
    return s;
}

std::u16string DevicePath::key() const {
    return foldCase(text());
}

// Compares only the first other.names().size() names, ignoring case. A path with fewer names than
// other can't lie within it.
bool DevicePath::isWithin(const DevicePath& other) const {
    if (other.m_names.size() > m_names.size())
        return false;
    for (std::size_t i = 0; i < other.m_names.size(); ++i)
        if (!equalsIgnoringCase(m_names[i], other.m_names[i]))
            return false;
    return true;
}

bool DevicePath::hasWildcards(std::u16string_view name) {
    return name.find_first_of(u"*?") != std::u16string_view::npos;
}

bool DevicePath::matches(std::u16string_view pattern, std::u16string_view name) {
    if (matchFrom(pattern, name))
        return true;
    // When the name has no dot, matching is retried without the ".*". So "*.*" matches "readme"
    // through "*", and "a.*" matches "a".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
        name.find(u'.') == std::u16string_view::npos)
        return matchFrom(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

} // namespace device
