// The Win32 registry calls on a booted device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/kernel/ApiEntry.h"
#include "device/system/Device.h"
#include "platform/registry.h"
#include "tests/device/registry/RegTestSupport.h"
#include "tests/support/DeviceTest.h"

using namespace regtest;
using testing_support::DeviceTest;

namespace {

// Fixture for every RegistryApi test: each test starts with HKLM\Software\Test created or opened
// in m_key, and the helpers below wrap the Reg calls so cases can be written as names, types and
// byte vectors.
class RegistryApi : public DeviceTest {
protected:
    // The base SetUp boots the device before any Reg call. An ASSERT failure here stops the test
    // before its body runs.
    void SetUp() override {
        DeviceTest::SetUp();
        DWORD disposition;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &m_key, &disposition),
                  ERROR_SUCCESS);
    }
    // Closes m_key before the base tears the device down. After the depth test sets m_key to
    // HKEY(), this close returns ERROR_INVALID_HANDLE, and that result is ignored.
    void TearDown() override {
        RegCloseKey(m_key);
        DeviceTest::TearDown();
    }

    // Creates or opens path below parent with full access. The class is used only when the key is
    // new. The disposition is copied out only when the caller passes a pointer for it.
    HKEY create(HKEY parent, const char16_t* path, LPWSTR cls = nullptr,
                DWORD* disposition = nullptr) {
        HKEY key;
        DWORD d;
        EXPECT_EQ(RegCreateKeyExW(parent, path, 0, cls, 0, KEY_ALL_ACCESS, nullptr, &key, &d),
                  ERROR_SUCCESS);
        if (disposition)
            *disposition = d;
        return key;
    }
    // The data size is taken from the vector, so an empty vector sets a zero-length value.
    LONG set(HKEY key, const char16_t* name, DWORD type, const Bytes& data) {
        return RegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size()));
    }
    // Reads a value in two calls: the first, with a null buffer, reports the size; the second
    // fills a buffer of exactly that size. Any failure gives nullopt, so comparing with an
    // expected Value fails for a missing value.
    std::optional<Value> get(HKEY key, const char16_t* name) {
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        Value v{type, Bytes(size)};
        if (RegQueryValueExW(key, name, nullptr, &type, v.data.data(), &size) != ERROR_SUCCESS)
            return std::nullopt;
        return v;
    }
    // Walks value indexes from 0 until the first call that does not return ERROR_SUCCESS. length
    // is in/out: each call replaces it with the name's character count without the NUL, so it is
    // reset to the buffer size every round.
    std::vector<std::u16string> valueNames(HKEY key) {
        std::vector<std::u16string> names;
        for (DWORD i = 0;; ++i) {
            WCHAR name[300];
            DWORD length = 300;
            if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                return names;
            names.emplace_back(name, length);
        }
    }
    // Reads the sub key names through the support helper on the device's registry, not through
    // RegEnumKeyExW.
    std::vector<std::u16string> keyNames(HKEY key) { return subKeys(dev().registry(), key); }

    HKEY m_key; // HKLM\Software\Test
};

// Handle values are below 0x80000000, so they cannot collide with the roots' values.
TEST_F(RegistryApi, HandlesAreSmallNonZeroValuesAndDieWhenClosed) {
    HKEY a, b;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &a), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &b), ERROR_SUCCESS);
    EXPECT_NE(a.value, 0u);
    EXPECT_LT(a.value, 0x80000000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);
    // A closed handle stays dead, so a second close fails instead of closing something else.
    EXPECT_EQ(RegCloseKey(a), ERROR_INVALID_HANDLE);
    DWORD size;
    EXPECT_EQ(RegQueryValueExW(a, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    // A slot that is used again gets a different handle value.
    HKEY c;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &c), ERROR_SUCCESS);
    // Reopening may reuse the freed slot, but the new handle must differ from the old value, so a
    // stale handle cannot reach the new key.
    EXPECT_NE(c, a);
    EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(c), ERROR_SUCCESS);

    // None of these values is an open handle: null, one in the root range, an arbitrary small
    // value and all ones.
    for (HKEY bad : {HKEY(), HKEY(0x80000004u), HKEY(0x12345u), HKEY(0xFFFFFFFFu)}) {
        SCOPED_TRACE(bad.value);
        HKEY out;
        EXPECT_EQ(RegOpenKeyExW(bad, u"", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
        // A failed open also clears the output handle.
        EXPECT_EQ(out, HKEY());
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(set(bad, u"v", REG_DWORD, dword(1)), ERROR_INVALID_HANDLE);
    }
    // The roots are always open; closing one changes nothing.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    // a, b and c are closed, and closing the root left the count unchanged.
    EXPECT_EQ(dev().registry().openHandles(), 1u); // m_key
}

// The same path under each of the four roots must hold four separate keys.
TEST_F(RegistryApi, EachRootIsItsOwnTree) {
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
    for (DWORD i = 0; i < 4; ++i) {
        HKEY key = create(roots[i], u"Shared");
        EXPECT_EQ(set(key, u"root", REG_DWORD, dword(i)), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    for (DWORD i = 0; i < 4; ++i) {
        HKEY key;
        ASSERT_EQ(RegOpenKeyExW(roots[i], u"Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
        // Each root reads back its own index, so no root's write landed in another's tree.
        EXPECT_EQ(get(key, u"root"), (Value{REG_DWORD, dword(i)}));
        RegCloseKey(key);
    }
}

TEST_F(RegistryApi, CreateReportsDispositionMakesIntermediateKeysAndKeepsTheFirstClass) {
    DWORD disposition = 0;
    std::u16string cls = u"MyClass";
    HKEY key = create(m_key, u"A\\B\\C", cls.data(), &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    std::u16string other = u"Other";
    // Names match without regard to case, so this opens the key made above. The class "Other" is
    // ignored because the key already exists.
    key = create(m_key, u"a\\b\\c", other.data(), &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    // A\B was made as an intermediate key by the first create.
    key = create(m_key, u"A\\B", nullptr, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    WCHAR name[32], klass[32];
    DWORD nameLength = 32, classLength = 32;
    // Only C lies under A\B, so index 0 returns it, with the class from its first create.
    // classLength comes back as 7, not counting the NUL.
    ASSERT_EQ(RegEnumKeyExW(key, 0, name, &nameLength, nullptr, klass, &classLength, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, nameLength), u"C");
    EXPECT_EQ(std::u16string(klass, classLength), u"MyClass");
    EXPECT_EQ(klass[classLength], 0);
    RegCloseKey(key);

    // Null and empty sub keys open the key itself.
    for (const char16_t* self : {static_cast<const char16_t*>(nullptr), u"", u"\\"}) {
        HKEY again;
        // An access mask of 0 is still accepted here.
        ASSERT_EQ(RegCreateKeyExW(m_key, self, 0, nullptr, 0, 0, nullptr, &again, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
        // Opening the key itself still hands out a fresh handle, which the caller must close
        // separately.
        EXPECT_NE(again, m_key);
        RegCloseKey(again);
    }
    // A null result-handle pointer is rejected before anything is created.
    EXPECT_EQ(RegCreateKeyExW(m_key, u"x", 0, nullptr, 0, 0, nullptr, nullptr, &disposition),
              ERROR_INVALID_PARAMETER);
}

// A single leading or trailing backslash is ignored. An empty component, from a doubled backslash
// anywhere, is invalid. Each component may have up to 255 characters.
TEST_F(RegistryApi, PathsAndNameLimits) {
    RegCloseKey(create(m_key, u"Alpha\\Beta"));
    std::u16string longest(255, u'n'), tooLong(256, u'n');
    struct Case {
        std::u16string path;
        LONG open;
        LONG create;
    } cases[] = {
        {u"Alpha\\Beta", ERROR_SUCCESS, ERROR_SUCCESS},
        {u"\\Alpha\\Beta", ERROR_SUCCESS, ERROR_SUCCESS},
        {u"ALPHA\\beta", ERROR_SUCCESS, ERROR_SUCCESS},
        {u"Alpha\\Beta\\", ERROR_SUCCESS, ERROR_SUCCESS},
        {u"", ERROR_SUCCESS, ERROR_SUCCESS},
        {u"\\", ERROR_SUCCESS, ERROR_SUCCESS},
        {u"Alpha\\Gamma", ERROR_FILE_NOT_FOUND, ERROR_SUCCESS},
        {u"Alpha\\\\Beta", ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
        {u"\\\\Alpha", ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
        {u"Alpha\\\\", ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
        {u"\\\\", ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
        {longest, ERROR_FILE_NOT_FOUND, ERROR_SUCCESS},
        {u"Alpha\\" + tooLong, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
    };
    // Each path is opened first and then created, so "Alpha\\Gamma" fails to open and is then
    // made. The 255-character name is made the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        HKEY key;
        EXPECT_EQ(RegOpenKeyExW(m_key, c.path.c_str(), 0, KEY_READ, &key), c.open);
        if (c.open == ERROR_SUCCESS)
            RegCloseKey(key);
        DWORD disposition;
        EXPECT_EQ(
            RegCreateKeyExW(m_key, c.path.c_str(), 0, nullptr, 0, 0, nullptr, &key, &disposition),
            c.create);
        if (c.create == ERROR_SUCCESS)
            RegCloseKey(key);
    }
    // Invalid paths created nothing.
    EXPECT_EQ(keyNames(m_key), (std::vector<std::u16string>{u"Alpha", longest}));

    // Value names share the 255-character limit with key names.
    EXPECT_EQ(set(m_key, longest.c_str(), REG_DWORD, dword(1)), ERROR_SUCCESS);
    EXPECT_EQ(set(m_key, tooLong.c_str(), REG_DWORD, dword(1)), ERROR_INVALID_PARAMETER);
    DWORD size;
    EXPECT_EQ(RegQueryValueExW(m_key, tooLong.c_str(), nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteValueW(m_key, tooLong.c_str()), ERROR_INVALID_PARAMETER);
}

// The value is 10 bytes, and each case varies which pointers are passed and how large the buffer
// claims to be.
TEST_F(RegistryApi, QueryValueSizesAndErrors) {
    const Bytes ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(set(m_key, u"bin", REG_BINARY, ten), ERROR_SUCCESS);
    struct Case {
        const char* what;
        bool data;
        bool sizeGiven;
        DWORD size;
        LPDWORD reserved;
        LONG result;
        DWORD sizeOut;
        bool copied;
    };
    DWORD reserved = 0;
    // A short buffer gives ERROR_MORE_DATA with the needed size, 10, and copies nothing. A buffer
    // without a size, or a non-null reserved pointer, is invalid; in the reserved case the size
    // stays 64.
    const Case cases[] = {
        {"size only", false, true, 0, nullptr, ERROR_SUCCESS, 10, false},
        {"buffer one byte short", true, true, 9, nullptr, ERROR_MORE_DATA, 10, false},
        {"buffer zero", true, true, 0, nullptr, ERROR_MORE_DATA, 10, false},
        {"exact buffer", true, true, 10, nullptr, ERROR_SUCCESS, 10, true},
        {"large buffer", true, true, 64, nullptr, ERROR_SUCCESS, 10, true},
        {"buffer without size", true, false, 0, nullptr, ERROR_INVALID_PARAMETER, 0, false},
        {"reserved given", true, true, 64, &reserved, ERROR_INVALID_PARAMETER, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BYTE buffer[64];
        // The 0xEE fill shows whether the call wrote into the buffer at all.
        std::memset(buffer, 0xEE, sizeof buffer);
        // type is seeded with a value the call must overwrite whenever it succeeds or reports
        // ERROR_MORE_DATA.
        DWORD size = c.size, type = 0xDEAD;
        LONG result = RegQueryValueExW(m_key, u"bin", c.reserved, &type, c.data ? buffer : nullptr,
                                       c.sizeGiven ? &size : nullptr);
        EXPECT_EQ(result, c.result);
        if (c.sizeGiven) {
            EXPECT_EQ(size, c.sizeOut);
        }
        if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
            EXPECT_EQ(type, REG_BINARY);
        }
        EXPECT_EQ(std::memcmp(buffer, ten.data(), 10) == 0, c.copied);
        if (!c.copied) {
            // The untouched first byte shows that a failed call made no partial copy.
            EXPECT_EQ(buffer[0], 0xEE);
        }
    }
    // Neither type nor size asked for: the value exists.
    EXPECT_EQ(RegQueryValueExW(m_key, u"bin", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // A missing value is reported as ERROR_FILE_NOT_FOUND even when only the size is asked for.
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(m_key, u"missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

// The data is not checked against its type: a REG_SZ without a terminator or of odd length, DWORDs
// of the wrong size and an unknown type number must all come back byte for byte.
TEST_F(RegistryApi, SetValueKeepsTypeAndBytesExactly) {
    // 1 MiB of i*7 truncated to a byte. Since 7 is odd the pattern repeats every 256 bytes; for
    // example, byte 37 is 259 mod 256 = 3.
    Bytes big(1 << 20);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = BYTE(i * 7);
    const struct {
        const char16_t* name;
        DWORD type;
        Bytes data;
    } cases[] = {
        {u"empty", REG_BINARY, {}},
        {u"sz", REG_SZ, sz(u"text")},
        {u"sz without terminator", REG_SZ, {u'a', 0, u'b', 0}},
        {u"odd sz", REG_SZ, {1, 2, 3}},
        {u"short dword", REG_DWORD, {1, 2}},
        {u"long dword", REG_DWORD, {1, 2, 3, 4, 5, 6}},
        {u"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"odd type", 0x12345678, {9}},
        {u"big", REG_BINARY, big},
    };
    // All values are written before any is read back, so a later write that clobbered an earlier
    // value would show.
    for (const auto& c : cases)
        ASSERT_EQ(set(m_key, c.name, c.type, c.data), ERROR_SUCCESS);
    for (const auto& c : cases)
        EXPECT_EQ(get(m_key, c.name), (Value{c.type, c.data}));
    // A null data pointer with a nonzero size is invalid, but with a zero size it stores an empty
    // value.
    EXPECT_EQ(RegSetValueExW(m_key, u"x", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(m_key, u"nothing", 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(get(m_key, u"nothing"), (Value{REG_NONE, {}}));
}

TEST_F(RegistryApi, ValueNamesIgnoreCaseKeepTheirFirstSpellingAndTheirPlace) {
    ASSERT_EQ(set(m_key, u"First", REG_DWORD, dword(1)), ERROR_SUCCESS);
    ASSERT_EQ(set(m_key, u"Second", REG_DWORD, dword(2)), ERROR_SUCCESS);
    ASSERT_EQ(set(m_key, nullptr, REG_SZ, sz(u"default")), ERROR_SUCCESS);
    ASSERT_EQ(set(m_key, u"Third", REG_DWORD, dword(3)), ERROR_SUCCESS);
    // Writing with another case replaces the value but keeps the name "First" and its place.
    ASSERT_EQ(set(m_key, u"FIRST", REG_SZ, sz(u"again")), ERROR_SUCCESS);
    // A null name and an empty name are the same default value, so this overwrites the null-name
    // write in its third place.
    ASSERT_EQ(set(m_key, u"", REG_SZ, sz(u"empty name")), ERROR_SUCCESS);
    ASSERT_EQ(set(m_key, u"\u00e9t\u00e9", REG_DWORD, dword(4)), ERROR_SUCCESS);
    // Case folding covers non-ASCII letters: this overwrites the lower-case name rather than
    // adding one.
    ASSERT_EQ(set(m_key, u"\u00c9T\u00c9", REG_DWORD, dword(5)), ERROR_SUCCESS);

    EXPECT_EQ(valueNames(m_key),
              (std::vector<std::u16string>{u"First", u"Second", u"", u"Third", u"\u00e9t\u00e9"}));
    EXPECT_EQ(get(m_key, u"first"), (Value{REG_SZ, sz(u"again")}));
    // A null name reads the value stored under the empty name.
    EXPECT_EQ(get(m_key, nullptr), (Value{REG_SZ, sz(u"empty name")}));
    EXPECT_EQ(get(m_key, u"\u00e9T\u00e9"), (Value{REG_DWORD, dword(5)}));

    EXPECT_EQ(RegDeleteValueW(m_key, u"second"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(m_key, u"second"), ERROR_FILE_NOT_FOUND);
    // A null name deletes the default value, which removes the empty name from the list.
    EXPECT_EQ(RegDeleteValueW(m_key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(m_key),
              (std::vector<std::u16string>{u"First", u"Third", u"\u00e9t\u00e9"}));
    // A name added again after deletion goes to the end, with its new spelling.
    ASSERT_EQ(set(m_key, u"second", REG_DWORD, dword(2)), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(m_key),
              (std::vector<std::u16string>{u"First", u"Third", u"\u00e9t\u00e9", u"second"}));
}

// Sub keys are listed in sorted order no matter when they were made.
TEST_F(RegistryApi, SubKeysEnumerateInNameOrderIgnoringCase) {
    for (const char16_t* name :
         {u"delta", u"Bravo", u"alpha", u"Charlie", u"_x", u"bravo2", u"Zulu", u"\u00e4"})
        RegCloseKey(create(m_key, name));
    // Names compare by their upper-case forms: '_' comes after the letters.
    EXPECT_EQ(keyNames(m_key),
              (std::vector<std::u16string>{u"alpha", u"Bravo", u"bravo2", u"Charlie", u"delta",
                                           u"Zulu", u"_x", u"\u00e4"}));
    // Creating with another case finds the existing key and keeps its spelling.
    DWORD disposition;
    RegCloseKey(create(m_key, u"ALPHA", nullptr, &disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(keyNames(m_key).size(), 8u);
    EXPECT_EQ(keyNames(m_key)[0], u"alpha");
}

// "Name5" has 5 characters, so its buffers need 6 to hold the NUL.
TEST_F(RegistryApi, EnumKeyBufferSizes) {
    std::u16string cls = u"Klass";
    RegCloseKey(create(m_key, u"Name5", cls.data()));
    struct Case {
        const char* what;
        DWORD nameLength;
        bool classBuffer;
        DWORD classLength;
        LONG result;
        DWORD nameOut;
        DWORD classOut;
    } cases[] = {
        {"name exact without room for NUL", 5, false, 0, ERROR_MORE_DATA, 5, 0},
        {"name fits", 6, false, 0, ERROR_SUCCESS, 5, 0},
        {"class too short", 6, true, 5, ERROR_MORE_DATA, 5, 5},
        {"both fit", 6, true, 6, ERROR_SUCCESS, 5, 5},
        {"name zero", 0, true, 260, ERROR_MORE_DATA, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WCHAR name[16], klass[16];
        std::fill(std::begin(name), std::end(name), u'#');
        std::fill(std::begin(klass), std::end(klass), u'#');
        DWORD nameLength = c.nameLength, classLength = c.classLength;
        EXPECT_EQ(RegEnumKeyExW(m_key, 0, name, &nameLength, nullptr,
                                c.classBuffer ? klass : nullptr,
                                c.classBuffer ? &classLength : nullptr, nullptr),
                  c.result);
        EXPECT_EQ(nameLength, c.nameOut);
        if (c.classBuffer) {
            EXPECT_EQ(classLength, c.classOut);
        }
        if (c.result == ERROR_SUCCESS) {
            // Six characters are compared, so the NUL terminator is checked as well.
            EXPECT_EQ(std::u16string(name, 6), std::u16string(u"Name5", 6));
            if (c.classBuffer) {
                EXPECT_EQ(std::u16string(klass, 6), std::u16string(u"Klass", 6));
            }
        } else {
            EXPECT_EQ(name[0], u'#'); // nothing written
        }
    }
    WCHAR name[16];
    DWORD length = 16;
    // Index 1 is past the only sub key.
    EXPECT_EQ(RegEnumKeyExW(m_key, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    // The name buffer is required, and a class buffer needs a length pointer.
    EXPECT_EQ(RegEnumKeyExW(m_key, 0, nullptr, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    WCHAR klass[16];
    EXPECT_EQ(RegEnumKeyExW(m_key, 0, name, &length, nullptr, klass, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
}

// Enumeration follows insertion order, so "Value" is index 0 and the default value is index 1.
TEST_F(RegistryApi, EnumValueBufferSizes) {
    ASSERT_EQ(set(m_key, u"Value", REG_BINARY, {1, 2, 3, 4, 5, 6}), ERROR_SUCCESS);
    ASSERT_EQ(set(m_key, nullptr, REG_DWORD, dword(7)), ERROR_SUCCESS);
    struct Case {
        const char* what;
        DWORD nameLength;
        bool data;
        DWORD size;
        LONG result;
        DWORD nameOut;
        DWORD sizeOut;
    } cases[] = {
        {"name without room for NUL", 5, true, 6, ERROR_MORE_DATA, 5, 6},
        {"data one short", 6, true, 5, ERROR_MORE_DATA, 5, 6},
        {"both short", 1, true, 1, ERROR_MORE_DATA, 5, 6},
        {"size only", 6, false, 0, ERROR_SUCCESS, 5, 6},
        {"both fit", 6, true, 6, ERROR_SUCCESS, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WCHAR name[16];
        BYTE data[16];
        std::fill(std::begin(name), std::end(name), u'#');
        std::fill(std::begin(data), std::end(data), 0xEE);
        DWORD nameLength = c.nameLength, size = c.size, type = 0;
        EXPECT_EQ(RegEnumValueW(m_key, 0, name, &nameLength, nullptr, &type,
                                c.data ? data : nullptr, &size),
                  c.result);
        EXPECT_EQ(nameLength, c.nameOut);
        EXPECT_EQ(size, c.sizeOut);
        EXPECT_EQ(type, REG_BINARY);
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(std::u16string(name, 6), std::u16string(u"Value", 6));
            if (c.data) {
                EXPECT_EQ(Bytes(data, data + 6), (Bytes{1, 2, 3, 4, 5, 6}));
            }
        } else {
            EXPECT_EQ(name[0], u'#');
            // On ERROR_MORE_DATA neither the name nor the data is partly written.
            EXPECT_EQ(data[0], 0xEE);
        }
    }
    // The default value enumerates with an empty name.
    WCHAR name[4];
    DWORD nameLength = 4, size = 4, value = 0;
    ASSERT_EQ(RegEnumValueW(m_key, 1, name, &nameLength, nullptr, nullptr,
                            reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    // The default value's empty name still gets a NUL written.
    EXPECT_EQ(nameLength, 0u);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(value, 7u);
    // The previous call set nameLength to 0, so it is reset before the next call.
    nameLength = 4;
    EXPECT_EQ(RegEnumValueW(m_key, 2, name, &nameLength, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    BYTE data[4];
    // A data buffer without a size pointer is invalid.
    EXPECT_EQ(RegEnumValueW(m_key, 0, name, &nameLength, nullptr, nullptr, data, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryApi, DeleteKeyRemovesTheSubtreeAndOldHandlesSayDeleted) {
    HKEY a = create(m_key, u"A");
    HKEY deep = create(m_key, u"A\\B\\C");
    ASSERT_EQ(set(deep, u"v", REG_DWORD, dword(1)), ERROR_SUCCESS);
    RegCloseKey(create(m_key, u"Keep"));

    // The delete is case-insensitive and removes a key that still has children, together with its
    // whole subtree and values.
    EXPECT_EQ(RegDeleteKeyW(m_key, u"a"), ERROR_SUCCESS);
    EXPECT_EQ(keyNames(m_key), (std::vector<std::u16string>{u"Keep"}));
    HKEY out;
    EXPECT_EQ(RegOpenKeyExW(m_key, u"A\\B\\C", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);

    // Both a handle to the deleted key and one to a key below it fail every operation other than
    // close with ERROR_KEY_DELETED.
    for (HKEY old : {a, deep}) {
        SCOPED_TRACE(old.value);
        DWORD size = 4, disposition, length = 8;
        WCHAR name[8];
        EXPECT_EQ(RegQueryValueExW(old, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
        EXPECT_EQ(set(old, u"v", REG_DWORD, dword(2)), ERROR_KEY_DELETED);
        EXPECT_EQ(RegDeleteValueW(old, u"v"), ERROR_KEY_DELETED);
        EXPECT_EQ(RegEnumKeyExW(old, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
                  ERROR_KEY_DELETED);
        EXPECT_EQ(RegEnumValueW(old, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
                  ERROR_KEY_DELETED);
        EXPECT_EQ(RegOpenKeyExW(old, u"", 0, KEY_READ, &out), ERROR_KEY_DELETED);
        EXPECT_EQ(RegCreateKeyExW(old, u"New", 0, nullptr, 0, 0, nullptr, &out, &disposition),
                  ERROR_KEY_DELETED);
        EXPECT_EQ(RegDeleteKeyW(old, u""), ERROR_KEY_DELETED);
        EXPECT_EQ(RegFlushKey(old), ERROR_KEY_DELETED);
        EXPECT_EQ(RegQueryInfoKeyW(old, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
                  ERROR_KEY_DELETED);
    }
    // A new key of the same name is another key: the old handles stay deleted.
    HKEY again = create(m_key, u"A\\B\\C");
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(again, u"v", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // The handle opened before the delete still refers to the old, deleted key.
    EXPECT_EQ(RegQueryValueExW(deep, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    // Closing a handle to a deleted key succeeds and frees it.
    EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
    RegCloseKey(again);

    EXPECT_EQ(RegDeleteKeyW(m_key, u"Missing"), ERROR_FILE_NOT_FOUND);
    // Delete applies the same path rules as open and create.
    EXPECT_EQ(RegDeleteKeyW(m_key, u"A\\\\B"), ERROR_INVALID_PARAMETER);
    // A handle's own key can be deleted through it with an empty sub key.
    HKEY keep = create(m_key, u"Keep");
    // An empty sub key deletes the key that the handle names.
    EXPECT_EQ(RegDeleteKeyW(keep, u""), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(keep), ERROR_KEY_DELETED);
    RegCloseKey(keep);
    // Only A, made again above, is left.
    EXPECT_EQ(keyNames(m_key), (std::vector<std::u16string>{u"A"}));
}

// Deleting a root is refused however the root itself is named.
TEST_F(RegistryApi, RootsCannotBeDeleted) {
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
    for (HKEY root : roots)
        for (const char16_t* self : {static_cast<const char16_t*>(nullptr), u"", u"\\"})
            EXPECT_EQ(RegDeleteKeyW(root, self), ERROR_ACCESS_DENIED);
    HKEY root;
    // An empty path gives a real handle to HKLM. Deleting through it is refused as well.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"", 0, KEY_READ, &root), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(root, u""), ERROR_ACCESS_DENIED);
    RegCloseKey(root);
    HKEY key;
    // The refused deletes left the tree intact.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Each maximum is taken over the key's direct children: "LongestSub" gives 10, "LongerClass" 11,
// "LongerName" 10, and the 100-byte value gives 100.
TEST_F(RegistryApi, QueryInfoKey) {
    std::u16string cls = u"Cls";
    HKEY key = create(m_key, u"Info", cls.data());
    std::u16string longClass = u"LongerClass";
    RegCloseKey(create(key, u"Sub", longClass.data()));
    RegCloseKey(create(key, u"LongestSub"));
    ASSERT_EQ(set(key, u"v", REG_BINARY, Bytes(100)), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"LongerName", REG_DWORD, dword(1)), ERROR_SUCCESS);

    WCHAR klass[8];
    // security starts at 99 so the test can see it overwritten with 0.
    DWORD classLength = 8, subKeys, maxSub, maxClass, values, maxName, maxValue, security = 99;
    FILETIME time{1, 1};
    ASSERT_EQ(RegQueryInfoKeyW(key, klass, &classLength, nullptr, &subKeys, &maxSub, &maxClass,
                               &values, &maxName, &maxValue, &security, &time),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(klass, classLength), u"Cls");
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(maxSub, 10u);
    EXPECT_EQ(maxClass, 11u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 10u);
    EXPECT_EQ(maxValue, 100u);
    EXPECT_EQ(security, 0u);
    // "Cls" needs 4 characters with its NUL. A 3-character buffer gets ERROR_MORE_DATA, and the
    // length reported is 3, without the NUL.
    classLength = 3;
    EXPECT_EQ(RegQueryInfoKeyW(key, klass, &classLength, nullptr, &subKeys, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    EXPECT_EQ(classLength, 3u);
    RegCloseKey(key);
}

TEST_F(RegistryApi, KeysNestAtMost512LevelsBelowARoot) {
    // As a recursive copy of a branch into itself would nest them.
    HKEY current = HKEY_USERS;
    int depth = 0;
    for (;;) {
        HKEY next;
        DWORD disposition;
        // Each level is created relative to the handle of the level above it.
        LONG result =
            RegCreateKeyExW(current, u"d", 0, nullptr, 0, 0, nullptr, &next, &disposition);
        if (result != ERROR_SUCCESS) {
            EXPECT_EQ(result, ERROR_INVALID_PARAMETER);
            break;
        }
        // The parent is closed once the child is open, so at most one handle is held. The first
        // close is of HKEY_USERS, which has no effect.
        RegCloseKey(current);
        current = next;
        // Stops the loop if the limit is never enforced.
        ASSERT_LE(++depth, 512);
    }
    // Creates 1 to 512 succeed, and the 513th fails with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(depth, 512);
    RegCloseKey(current);
    // After the reboot the whole chain is found again, so it was stored.
    reboot();
    HKEY deepest;
    std::u16string path;
    // 512 "d\\" components, with one trailing backslash, which path handling ignores.
    for (int i = 0; i < 512; ++i)
        path += u"d\\";
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &deepest), ERROR_SUCCESS);
    RegCloseKey(deepest);
    // A single delete removes all 512 levels.
    EXPECT_EQ(RegDeleteKeyW(HKEY_USERS, u"d"), ERROR_SUCCESS);
    m_key = HKEY(); // closed by the reboot
}

// Runs without the fixture, so no device is booted.
TEST(RegistryWithoutDevice, EveryCallSaysInvalidHandle) {
    // With no booted device, even the root handles are invalid.
    ASSERT_EQ(device::bootedParts(), nullptr);
    HKEY key;
    DWORD disposition, size = 0;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, 0, nullptr, &key,
                              &disposition),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"v", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"x"), ERROR_INVALID_HANDLE);
}

} // namespace
