#pragma once

// A device path taken apart: the names from the root down, with "." and ".." resolved
// lexically. Parsing is the one gate every path passes, so a name that could mean something
// to the host (a drive, a forward slash, a control character) never gets further.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace device {

class DevicePath {
public:
    // The longest path accepted, in UTF-16 units.
    static constexpr std::size_t kMaxLength = 260;

    // Parses an absolute, backslash-separated path. Returns 0 or a Win32 error:
    // ERROR_PATH_NOT_FOUND for an empty or relative path, ERROR_FILENAME_EXCED_RANGE past
    // kMaxLength, ERROR_INVALID_NAME for a forbidden character or a lone surrogate.
    // With allowWildcards the last name may hold * and ?.
    static std::uint32_t parse(std::u16string_view text, DevicePath& out,
                               bool allowWildcards = false);

    const std::vector<std::u16string>& names() const { return m_names; }
    bool isRoot() const { return m_names.empty(); }
    const std::u16string& leaf() const { return m_names.back(); }
    DevicePath parent() const;
    DevicePath child(std::u16string_view name) const;

    // "\A\b" as given (case kept) and folded for comparison.
    std::u16string text() const;
    std::u16string key() const;
    // True when this path is other or lies below it.
    bool isWithin(const DevicePath& other) const;

    static bool hasWildcards(std::u16string_view name);
    // Matches name against a pattern of * and ?, ignoring case. A pattern ending in ".*" also
    // matches names without an extension, so "*.*" matches everything.
    static bool matches(std::u16string_view pattern, std::u16string_view name);
    // True when name is usable as one component of a device path.
    static bool isValidName(std::u16string_view name);

private:
    std::vector<std::u16string> m_names;
};

} // namespace device
