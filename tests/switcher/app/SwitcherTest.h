/*
 * Each registry helper opens its key, acts and closes it again within the call, so no handle
 * outlives a helper. Readers return nullopt or an empty list when a key or value is missing, while
 * writers report failure through gtest assertions. RawValue keeps the type and bytes as stored so
 * tests can compare exact layouts, and the file helpers treat content as raw bytes with no text
 * conversion.
 */
#pragma once

// Shared by the switcher's tests: a booted device, and small registry and file helpers that
// speak the platform API, for use inside runInProcess.

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32.h"
#include "tests/support/DeviceTest.h"

namespace switcher_test {

// Adds nothing to DeviceTest; it gives the switcher tests their own fixture name.
class SwitcherTest : public testing_support::DeviceTest {};

// Name and expected number of a DWORD value, used by test tables.
struct Dword {
    const char16_t* name;
    DWORD value;
};

// Narrows for gtest messages only: each non-ASCII unit becomes '?', so u"é" prints as "?".
inline std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// --- Registry ---

inline bool KeyExists(HKEY root, const std::u16string& path) {
    HKEY key{};
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

inline void SetValue(HKEY root, const std::u16string& path, const std::u16string& name, DWORD type,
                     const void* data, DWORD size) {
    HKEY key{};
    // An ASSERT in a void helper only returns from this helper, so the test goes on; the failure
    // is still recorded.
    ASSERT_EQ(
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS)
        << Narrow(path);
    EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS)
        << Narrow(path) << " " << Narrow(name);
    RegCloseKey(key);
}

inline void SetDword(HKEY root, const std::u16string& path, const std::u16string& name,
                     DWORD value) {
    // Four bytes of REG_DWORD, so GetDword reads it back.
    SetValue(root, path, name, REG_DWORD, &value, sizeof(value));
}

inline void SetString(HKEY root, const std::u16string& path, const std::u16string& name,
                      const std::u16string& text) {
    // The size counts the terminator: u"abc" is stored as (3 + 1) * 2 = 8 bytes.
    SetValue(root, path, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * 2));
}

// keyClass is passed only when given, letting tests set a class that KeyClass reads back.
inline void CreateKey(HKEY root, const std::u16string& path, const WCHAR* keyClass = nullptr) {
    HKEY key{};
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, const_cast<WCHAR*>(keyClass), 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

inline void DeleteKey(HKEY root, const std::u16string& path) {
    // The result is ignored, so deleting a key that doesn't exist is quiet.
    RegDeleteKeyW(root, path.c_str());
}

inline void DeleteValue(HKEY root, const std::u16string& path, const std::u16string& name) {
    HKEY key{};
    // A missing key means there is nothing to delete.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
}

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // Equal only when both the type and every byte match.
    friend bool operator==(const RawValue&, const RawValue&) = default;
};

inline std::optional<RawValue> GetValue(HKEY root, const std::u16string& path,
                                        const std::u16string& name) {
    HKEY key{};
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    // The first query asks only for the size and the second fills a buffer of that size; the
    // resize after it keeps only the bytes the second call reported.
    DWORD size = 0;
    LONG result = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value.data.resize(size);
        result =
            RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
        value.data.resize(size);
    }
    RegCloseKey(key);
    // Any failure, from either query, reads as no value.
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// A DWORD value as stored: nullopt when missing or not a 4-byte REG_DWORD.
inline std::optional<DWORD> GetDword(HKEY root, const std::u16string& path,
                                     const std::u16string& name) {
    auto value = GetValue(root, path, name);
    if (!value || value->type != REG_DWORD || value->data.size() != 4)
        return std::nullopt;
    DWORD out;
    std::memcpy(&out, value->data.data(), 4);
    return out;
}

inline std::optional<std::u16string> GetString(HKEY root, const std::u16string& path,
                                               const std::u16string& name) {
    auto value = GetValue(root, path, name);
    if (!value || value->type != REG_SZ)
        return std::nullopt;
    // An odd trailing byte is dropped, and only one terminating NUL is removed, so "ab" stored
    // with two NULs reads back as "ab" plus one NUL.
    std::u16string text(value->data.size() / 2, u'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * 2);
    if (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

// Value names in enumeration order.
inline std::vector<std::u16string> ValueNames(HKEY root, const std::u16string& path) {
    std::vector<std::u16string> names;
    HKEY key{};
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        // Any failure, including a name too long for the 1024-character buffer, ends the list at
        // that point.
        WCHAR name[1024];
        DWORD length = 1024;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        // On success, length holds the name's length without the terminator.
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

inline std::vector<std::u16string> SubKeyNames(HKEY root, const std::u16string& path) {
    std::vector<std::u16string> names;
    HKEY key{};
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[1024];
        DWORD length = 1024;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

inline std::optional<std::u16string> KeyClass(HKEY root, const std::u16string& path) {
    HKEY key{};
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    // Reads the class into a fixed 8192-unit buffer and cuts it to the length returned.
    std::u16string text(8192, u'\0');
    DWORD length = DWORD(text.size());
    LONG result = RegQueryInfoKeyW(key, text.data(), &length, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(length);
    return text;
}

// --- Files ---

inline bool FileExists(const std::u16string& path) {
    // Only checks that the path has attributes, so a directory counts too.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void WriteFileText(const std::u16string& path, const std::string& content) {
    // CREATE_ALWAYS replaces any old content, so the file ends up holding exactly content.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Stops this helper, not the test, when the file can't be created.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Narrow(path) << " error " << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr));
    EXPECT_EQ(written, content.size());
    CloseHandle(file);
}

// The file's content, or nullopt when it does not exist.
inline std::optional<std::string> ReadFileText(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // Sized from GetFileSize, then cut to the bytes ReadFile actually read, so a failed read gives
    // an empty string.
    std::string content(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, content.data(), DWORD(content.size()), &read, nullptr);
    content.resize(read);
    CloseHandle(file);
    return content;
}

} // namespace switcher_test
