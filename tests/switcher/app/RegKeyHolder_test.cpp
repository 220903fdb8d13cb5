/*
 * Checks RegKeyHolder, which holds one open registry key at a time. Open and Create replace the
 * held key only when they succeed, and Close and the destructor release it. Reads and writes act
 * on the held key and fail when none is held. ReadDword takes a value of any type that fits in
 * four bytes, and WriteString stores the terminator.
 */
#include "switcher/app/RegKeyHolder.h"

#include "tests/switcher/app/SwitcherTest.h"

namespace switcher_test {
namespace {

const std::u16string kKey = u"\\Software\\HolderTest";

TEST_F(SwitcherTest, HolderReplacesItsKeyOnlyOnSuccess) {
    runInProcess([&] {
        CreateKey(HKEY_CURRENT_USER, kKey);
        RegKeyHolder holder;
        EXPECT_FALSE(holder.IsOpen());
        EXPECT_EQ(holder.Close(), ERROR_SUCCESS); // nothing held

        ASSERT_EQ(holder.Open(HKEY_CURRENT_USER, kKey.c_str()), ERROR_SUCCESS);
        // Opening a missing key fails without creating it and, as the write below shows, without
        // dropping the key already held.
        EXPECT_EQ(holder.Open(HKEY_CURRENT_USER, u"\\Software\\NoSuchKey"), ERROR_FILE_NOT_FOUND);
        // The failed open kept the key held before.
        EXPECT_EQ(holder.WriteDword(u"Kept", 7), ERROR_SUCCESS);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, u"Kept"), 7u);
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"\\Software\\NoSuchKey"));

        // Create makes the missing intermediate keys A and B in one call and then holds the
        // deepest one.
        ASSERT_EQ(holder.Create(HKEY_CURRENT_USER, (kKey + u"\\A\\B").c_str()), ERROR_SUCCESS);
        EXPECT_EQ(holder.WriteDword(u"Deep", 1), ERROR_SUCCESS);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey + u"\\A\\B", u"Deep"), 1u);

        EXPECT_EQ(holder.Close(), ERROR_SUCCESS);
        EXPECT_FALSE(holder.IsOpen());
        // An empty holder writes nowhere.
        EXPECT_NE(holder.WriteDword(u"Nowhere", 1), ERROR_SUCCESS);
        DWORD value = 5;
        // A failed read leaves the out value as it was, here 5.
        EXPECT_NE(holder.ReadDword(u"Kept", value), ERROR_SUCCESS);
        EXPECT_EQ(value, 5u);
    });
}

TEST_F(SwitcherTest, HolderClosesItsKeyOnDestruction) {
    runInProcess([&] {
        CreateKey(HKEY_CURRENT_USER, kKey);
        HKEY held{};
        {
            RegKeyHolder holder;
            ASSERT_EQ(holder.Open(HKEY_CURRENT_USER, kKey.c_str()), ERROR_SUCCESS);
            // Keeps a copy of the raw handle to test it after the holder is gone.
            held = holder.Key();
        }
        DWORD one = 1;
        // The destructor closed the handle, so writing through the copy fails and nothing reaches
        // the key.
        EXPECT_NE(RegSetValueExW(held, u"After", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
                  ERROR_SUCCESS);
        EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey, u"After"), std::nullopt);
    });
}

TEST_F(SwitcherTest, HolderReadsFourBytesWhateverTheType) {
    struct Row {
        const char* what;
        DWORD type;
        std::vector<BYTE> stored; // empty: no value
        bool missing;
        LONG result;
        DWORD value; // 0xAAAAAAAA: untouched
    };
    // Any type is read if it fits in four bytes. 0x34,0x12 little-endian gives 0x1234, and one
    // character '1' with its terminator is four bytes, giving 0x31. Two bytes 0xFF,0x01 give
    // 0x01FF with the upper bytes zero, not 0xAA. Six or eight bytes give ERROR_MORE_DATA and
    // leave the value untouched.
    const Row rows[] = {
        {"dword", REG_DWORD, {0x34, 0x12, 0, 0}, false, ERROR_SUCCESS, 0x1234},
        {"missing", REG_DWORD, {}, true, ERROR_FILE_NOT_FOUND, 0xAAAAAAAA},
        {"eight bytes", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}, false, ERROR_MORE_DATA, 0xAAAAAAAA},
        {"text of two characters",
         REG_SZ,
         {'o', 0, 'n', 0, 0, 0},
         false,
         ERROR_MORE_DATA,
         0xAAAAAAAA},
        {"text of one character", REG_SZ, {'1', 0, 0, 0}, false, ERROR_SUCCESS, 0x31},
        {"two bytes", REG_BINARY, {0xFF, 0x01}, false, ERROR_SUCCESS, 0x01FF},
    };
    runInProcess([&] {
        CreateKey(HKEY_CURRENT_USER, kKey);
        RegKeyHolder holder;
        ASSERT_EQ(holder.Open(HKEY_CURRENT_USER, kKey.c_str()), ERROR_SUCCESS);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            // The value is deleted first so the missing row and each new type start from a clean
            // name.
            DeleteValue(HKEY_CURRENT_USER, kKey, u"V");
            if (!row.missing)
                SetValue(HKEY_CURRENT_USER, kKey, u"V", row.type, row.stored.data(),
                         DWORD(row.stored.size()));
            DWORD value = 0xAAAAAAAA;
            EXPECT_EQ(holder.ReadDword(u"V", value), row.result);
            EXPECT_EQ(value, row.value);
        }
    });
}

TEST_F(SwitcherTest, HolderWritesDwordsAndTerminatedStrings) {
    runInProcess([&] {
        RegKeyHolder holder;
        ASSERT_EQ(holder.Create(HKEY_CURRENT_USER, kKey.c_str()), ERROR_SUCCESS);
        EXPECT_EQ(holder.WriteDword(u"D", 0xDEADBEEF), ERROR_SUCCESS);
        EXPECT_EQ(holder.WriteString(u"S", u"abc"), ERROR_SUCCESS);
        EXPECT_EQ(holder.WriteString(u"Empty", u""), ERROR_SUCCESS);

        EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey, u"D"),
                  (RawValue{REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE}}));
        EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey, u"S"),
                  (RawValue{REG_SZ, {'a', 0, 'b', 0, 'c', 0, 0, 0}}));
        // An empty string is still stored as its two-byte terminator.
        EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey, u"Empty"), (RawValue{REG_SZ, {0, 0}}));

        WCHAR buffer[8] = {};
        DWORD size = sizeof(buffer);
        EXPECT_EQ(holder.ReadString(u"S", buffer, size), ERROR_SUCCESS);
        // Eight bytes: three characters plus the terminator, two bytes each.
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(std::u16string(buffer), u"abc");
        size = 4;
        EXPECT_EQ(holder.ReadString(u"S", buffer, size), ERROR_MORE_DATA);
        EXPECT_EQ(size, 8u); // the size it needs
    });
}

} // namespace
} // namespace switcher_test
