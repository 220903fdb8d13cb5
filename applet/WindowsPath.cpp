#include "applet/WindowsPath.h"

#include <algorithm>

namespace {

// The length of a text of at most limit characters, or limit when no terminator comes first.
std::size_t BoundedLength(const WCHAR* text, std::size_t limit) {
    const WCHAR* end = std::find(text, text + limit, WCHAR{0});
    return static_cast<std::size_t>(end - text);
}

} // namespace

bool BuildWindowsPath(WCHAR (&path)[kPathChars], const WCHAR* fileName) {
    path[0] = 0;
    WCHAR folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPath(HWND{}, folder, CSIDL_WINDOWS, FALSE))
        return false;
    std::size_t folderLength = BoundedLength(folder, MAX_PATH);
    std::size_t nameLength = BoundedLength(fileName, kPathChars);
    // The terminator needs a place of its own; a folder without one within MAX_PATH is not
    // a folder at all.
    if (folderLength == MAX_PATH || folderLength + nameLength >= kPathChars)
        return false;
    std::copy_n(folder, folderLength, path);
    std::copy_n(fileName, nameLength, path + folderLength);
    path[folderLength + nameLength] = 0;
    return true;
}
