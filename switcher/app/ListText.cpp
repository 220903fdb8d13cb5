#include "switcher/app/ListText.h"

#include <algorithm>
#include <memory>

std::vector<std::u16string> SplitListText(std::u16string_view text) {
    std::vector<std::u16string> entries;
    for (auto semicolon = text.find(u';'); semicolon != std::u16string_view::npos;
         semicolon = text.find(u';')) {
        entries.emplace_back(text.substr(0, semicolon));
        text.remove_prefix(semicolon + 1);
    }
    if (!text.empty())
        entries.emplace_back(text);
    return entries;
}

namespace {

constexpr DWORD kFirstTryChars = 4096;
// No list the settings sheet can store comes near this; a larger reported size is not a list.
constexpr DWORD kMaxListBytes = 64u << 20;

// The text in buffer up to its first NUL; the buffer holds at least one unit past what was
// read, so it always has one.
std::u16string UpToNul(const WCHAR* buffer, std::size_t capacity) {
    const WCHAR* end = std::find(buffer, buffer + capacity, u'\0');
    return std::u16string(buffer, end);
}

} // namespace

std::u16string ReadListText(const RegKeyHolder& key, LPCWSTR name) {
    // Most lists fit the first buffer. It is announced as 4096 bytes, half its size, so the
    // text read always leaves room for a terminator.
    auto first = std::make_unique<WCHAR[]>(kFirstTryChars);
    DWORD size = kFirstTryChars;
    if (key.ReadString(name, first.get(), size) == ERROR_SUCCESS)
        return UpToNul(first.get(), kFirstTryChars);

    // Too long for it (or missing): ask again with the size the registry reported.
    if (size > kMaxListBytes)
        return {};
    const std::size_t chars = std::size_t(size) + 1;
    auto whole = std::make_unique<WCHAR[]>(chars);
    if (key.ReadString(name, whole.get(), size) == ERROR_SUCCESS)
        return UpToNul(whole.get(), chars);
    return {};
}
