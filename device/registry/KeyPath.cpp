/*
 * Splits registry key paths into names and reads the root-key prefix of key paths given as text.
 * The root table's order fixes each root's handle: index i maps to 0x80000000 + i. This is the
 * same range rootIndex decodes, so rootKeyName and parseKeyPath agree on which name goes with
 * which handle.
 */
#include "device/registry/KeyPath.h"

#include "device/core/Text.h"

namespace device {

namespace {

struct RootName {
    std::u16string_view longName;
    std::u16string_view shortName;
};

// Order matters, since position i is root handle 0x80000000 + i; for example, HKEY_LOCAL_MACHINE
// is 0x80000002.
constexpr RootName kRootNames[] = {
    {u"HKEY_CLASSES_ROOT", u"HKCR"},
    {u"HKEY_CURRENT_USER", u"HKCU"},
    {u"HKEY_LOCAL_MACHINE", u"HKLM"},
    {u"HKEY_USERS", u"HKUS"},
};

} // namespace

std::u16string_view rootKeyName(HKEY root) {
    int index = rootIndex(root);
    return index < 0 ? std::u16string_view() : kRootNames[index].longName;
}

LONG splitKeyPath(std::u16string_view path, std::vector<std::u16string_view>& names) {
    names.clear();
    // Only one leading backslash is dropped, so a path starting with two leaves an empty first
    // name and fails.
    if (!path.empty() && path.front() == u'\\')
        path.remove_prefix(1);
    if (path.empty())
        return ERROR_SUCCESS;
    // A trailing backslash after a name is accepted: programs build paths by appending a
    // relative path that may be a lone backslash.
    if (path.back() == u'\\')
        path.remove_suffix(1);
    for (;;) {
        std::size_t end = path.find(u'\\');
        std::u16string_view name = path.substr(0, end);
        // An empty name catches doubled backslashes: a\\b splits into a, then an empty name, and
        // is refused.
        if (name.empty() || name.size() > kMaxRegNameLength)
            return ERROR_INVALID_PARAMETER;
        names.push_back(name);
        if (end == std::u16string_view::npos)
            return ERROR_SUCCESS;
        path.remove_prefix(end + 1);
    }
}

std::optional<ParsedKey> parseKeyPath(std::u16string_view text) {
    std::size_t end = text.find(u'\\');
    std::u16string_view rootText = text.substr(0, end);
    for (std::size_t i = 0; i < std::size(kRootNames); ++i) {
        if (!equalsIgnoringCase(rootText, kRootNames[i].longName) &&
            !equalsIgnoringCase(rootText, kRootNames[i].shortName))
            continue;
        std::u16string_view rest =
            end == std::u16string_view::npos ? std::u16string_view() : text.substr(end);
        std::vector<std::u16string_view> names;
        if (splitKeyPath(rest, names) != ERROR_SUCCESS)
            return std::nullopt;
        ParsedKey parsed{HKEY(0x80000000u + std::uint32_t(i)), {}};
        for (std::size_t n = 0; n < names.size(); ++n) {
            if (n)
                parsed.subPath += u'\\';
            parsed.subPath += names[n];
        }
        return parsed;
    }
    return std::nullopt;
}

} // namespace device
