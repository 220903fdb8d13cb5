/*
 * Copies a registry subtree by recursion. CopyRegTree opens the source for reading and the
 * destination for writing. CopySubKeys walks the source's subkeys by index and sends each one
 * through CopySubKey back into CopyRegTree, and CopyValues writes each value across. Items too
 * long for the fixed buffers go to CopyLongSubKey or CopyLongValue, which read the same index
 * again into heap buffers enlarged by Grown, for at most eight tries. The first failure at any
 * depth ends the copy with false.
 */
#include "switcher/app/RegTreeCopy.h"

#include <algorithm>
#include <vector>

namespace {

// Fixed buffers serve every ordinary item without allocation; an item that does not fit them
// is still copied whole, through buffers sized from what the registry reports.
constexpr DWORD kNameChars = 260;
constexpr DWORD kDataBytes = 4096;
// No registry item comes near this; a larger size reported is not believed.
constexpr DWORD kMaxItemUnits = 64u << 20;
constexpr int kGrowTries = 8;

// The next buffer size after an ERROR_MORE_DATA answer: room for what the call reported and
// for the key's longest item, and at least twice what was tried.
DWORD Grown(DWORD tried, DWORD reported, DWORD longest) {
    // Each term is clamped before it is doubled or incremented, so nothing wraps. For example,
    // tried 260, reported 300 and longest 280 give max(520, 301, 281) = 520, while tried
    // 40,000,000 gives 67,108,864 through the cap.
    const DWORD size =
        std::max({std::min(tried, kMaxItemUnits / 2) * 2, std::min(reported, kMaxItemUnits - 1) + 1,
                  std::min(longest, kMaxItemUnits - 1) + 1});
    return std::min(size, kMaxItemUnits);
}

bool CopySubKey(const RegKeyHolder& source, RegKeyHolder& destination, LPCWSTR name,
                LPCWSTR keyClass) {
    RegKeyHolder subKey;
    // The subkey is created here so it can take the source's class, which the registry applies
    // only when a key is new. The recursive call then just opens it, and a key that already
    // existed keeps its own class.
    if (subKey.Create(destination.Key(), name, KEY_ALL_ACCESS, keyClass) != ERROR_SUCCESS)
        return false;
    subKey.Close();
    return CopyRegTree(source.Key(), name, destination.Key(), name);
}

bool CopyLongSubKey(const RegKeyHolder& source, RegKeyHolder& destination, DWORD index,
                    DWORD reportedName, DWORD reportedClass) {
    RegKeyLimits limits;
    source.QueryLimits(limits);
    DWORD nameChars = Grown(kNameChars, reportedName, limits.maxSubKeyName);
    DWORD classChars = Grown(kNameChars, reportedClass, limits.maxClass);
    for (int attempt = 0; attempt < kGrowTries; ++attempt) {
        std::vector<WCHAR> name(nameChars), keyClass(classChars);
        DWORD nameLength = nameChars, classLength = classChars;
        LONG result = source.EnumKey(index, name.data(), nameLength, keyClass.data(), classLength);
        if (result == ERROR_SUCCESS)
            return CopySubKey(source, destination, name.data(), keyClass.data());
        // Only ERROR_MORE_DATA is retried, and not once the name buffer is already at the cap.
        if (result != ERROR_MORE_DATA || nameChars == kMaxItemUnits)
            return false;
        // Grown at least doubles the size each time, so the eighth try has at least 66,560
        // characters.
        nameChars = Grown(nameChars, nameLength, limits.maxSubKeyName);
        classChars = Grown(classChars, classLength, limits.maxClass);
    }
    return false;
}

bool CopyLongValue(const RegKeyHolder& source, RegKeyHolder& destination, DWORD index,
                   DWORD reportedName, DWORD reportedData) {
    RegKeyLimits limits;
    source.QueryLimits(limits);
    DWORD nameChars = Grown(kNameChars, reportedName, limits.maxValueName);
    DWORD dataBytes = Grown(kDataBytes, reportedData, limits.maxValueData);
    for (int attempt = 0; attempt < kGrowTries; ++attempt) {
        std::vector<WCHAR> name(nameChars);
        std::vector<BYTE> data(dataBytes);
        DWORD nameLength = nameChars, dataSize = dataBytes, type = REG_NONE;
        LONG result = source.EnumValue(index, name.data(), nameLength, type, data.data(), dataSize);
        if (result == ERROR_SUCCESS)
            return destination.WriteValue(name.data(), type, data.data(), dataSize) ==
                   ERROR_SUCCESS;
        // Here the cap test is on the data buffer rather than the name buffer.
        if (result != ERROR_MORE_DATA || dataBytes == kMaxItemUnits)
            return false;
        nameChars = Grown(nameChars, nameLength, limits.maxValueName);
        dataBytes = Grown(dataBytes, dataSize, limits.maxValueData);
    }
    return false;
}

} // namespace

bool CopyRegTree(HKEY sourceRoot, LPCWSTR sourcePath, HKEY destinationRoot,
                 LPCWSTR destinationPath) {
    RegKeyHolder source;
    if (source.Open(sourceRoot, sourcePath, KEY_READ) != ERROR_SUCCESS)
        return false;
    RegKeyHolder destination;
    // KEY_WRITE includes the right to create subkeys, which CopySubKey needs on this handle.
    if (destination.Create(destinationRoot, destinationPath, KEY_WRITE) != ERROR_SUCCESS)
        return false;
    const bool copied = CopySubKeys(source, destination) && CopyValues(source, destination);
    destination.Close();
    source.Close();
    return copied;
}

bool CopySubKeys(const RegKeyHolder& source, RegKeyHolder& destination) {
    // These 1,040 bytes stay on the stack under every nested CopyRegTree, one set per level of
    // depth.
    WCHAR name[kNameChars];
    WCHAR keyClass[kNameChars];
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = kNameChars, classLength = kNameChars;
        LONG result = source.EnumKey(index, name, nameLength, keyClass, classLength);
        bool copied = false;
        if (result == ERROR_NO_MORE_ITEMS)
            return true;
        // ERROR_MORE_DATA means the name or class did not fit, and the long path reads this same
        // index again; any other error leaves copied false.
        if (result == ERROR_SUCCESS)
            copied = CopySubKey(source, destination, name, keyClass);
        else if (result == ERROR_MORE_DATA)
            copied = CopyLongSubKey(source, destination, index, nameLength, classLength);
        if (!copied)
            return false;
    }
}

bool CopyValues(const RegKeyHolder& source, RegKeyHolder& destination) {
    WCHAR name[kNameChars];
    // A value with more than 4,096 data bytes or a name over 259 characters takes the long path.
    BYTE data[kDataBytes];
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = kNameChars, dataSize = kDataBytes, type = REG_NONE;
        LONG result = source.EnumValue(index, name, nameLength, type, data, dataSize);
        bool copied = false;
        if (result == ERROR_NO_MORE_ITEMS)
            return true;
        if (result == ERROR_SUCCESS)
            copied = destination.WriteValue(name, type, data, dataSize) == ERROR_SUCCESS;
        else if (result == ERROR_MORE_DATA)
            copied = CopyLongValue(source, destination, index, nameLength, dataSize);
        if (!copied)
            return false;
    }
}
