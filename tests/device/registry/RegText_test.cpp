// REGEDIT4 import and export.

#include <gtest/gtest.h>

#include "device/core/Device.h"
#include "device/registry/Registry.h"
#include "tests/device/registry/RegTestSupport.h"
#include "tests/support/DeviceTest.h"

using namespace regtest;

namespace {

class RegText : public ::testing::Test {
protected:
    RegText()
        : m_registry(
              device::Registry::open(m_dir.path() / "registry.db", m_dir.path() / "none.reg")) {}

    device::Registry& reg() { return *m_registry; }
    std::string all() { return *m_registry->exportText(u""); }
    std::optional<Value> read(HKEY root, std::u16string_view path, std::u16string_view name) {
        return regtest::read(*m_registry, root, path, name);
    }

    testing_support::TempDir m_dir;
    std::unique_ptr<device::Registry> m_registry;
};

const char* const kEmpty = "REGEDIT4\n"
                           "\n[HKEY_CLASSES_ROOT]\n"
                           "\n[HKEY_CURRENT_USER]\n"
                           "\n[HKEY_LOCAL_MACHINE]\n"
                           "\n[HKEY_USERS]\n";

TEST_F(RegText, ExportWritesEveryKeyDepthFirstWithItsValuesInCreationOrder) {
    EXPECT_EQ(all(), kEmpty);
    ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, u"Soft\\b", u"z", REG_DWORD, dword(0xc0)), 0);
    ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, u"Soft\\b", u"", REG_SZ, sz(u"d\u00e9f")), 0);
    ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, u"Soft\\b", u"a \"q\" \\", REG_SZ, sz(u"C:\\x")), 0);
    ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, u"Soft\\A\\Empty", u"x", REG_BINARY, {}), 0);
    OpenKey a(reg(), HKEY_LOCAL_MACHINE, u"Soft\\A\\Empty");
    ASSERT_EQ(reg().deleteValue(a.get(), u"x"), 0);
    ASSERT_EQ(write(reg(), HKEY_CURRENT_USER, u"", u"top", REG_BINARY, {0xff, 0}), 0);

    EXPECT_EQ(all(), "REGEDIT4\n"
                     "\n[HKEY_CLASSES_ROOT]\n"
                     "\n[HKEY_CURRENT_USER]\n"
                     "\"top\"=hex:ff,00\n"
                     "\n[HKEY_LOCAL_MACHINE]\n"
                     "\n[HKEY_LOCAL_MACHINE\\Soft]\n"
                     "\n[HKEY_LOCAL_MACHINE\\Soft\\A]\n"
                     "\n[HKEY_LOCAL_MACHINE\\Soft\\A\\Empty]\n"
                     "\n[HKEY_LOCAL_MACHINE\\Soft\\b]\n"
                     "\"z\"=dword:000000c0\n"
                     "@=\"d\xC3\xA9"
                     "f\"\n"
                     "\"a \\\"q\\\" \\\\\"=\"C:\\\\x\"\n"
                     "\n[HKEY_USERS]\n");
    // One subtree, its paths spelt as stored.
    EXPECT_EQ(reg().exportText(u"hklm\\SOFT\\a"), "REGEDIT4\n"
                                                  "\n[HKEY_LOCAL_MACHINE\\Soft\\A]\n"
                                                  "\n[HKEY_LOCAL_MACHINE\\Soft\\A\\Empty]\n");
    EXPECT_EQ(reg().exportText(u"HKLM\\Soft\\Missing"), std::nullopt);
    EXPECT_EQ(reg().exportText(u"HKXX\\Soft"), std::nullopt);
}

TEST_F(RegText, EveryTypeSurvivesARoundTripExactly) {
    Bytes wide(100);
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = BYTE(i);
    const struct {
        std::u16string name;
        DWORD type;
        Bytes data;
        const char* text; // the value's line(s), or null when not checked
    } cases[] = {
        {u"sz", REG_SZ, sz(u"plain"), "\"sz\"=\"plain\""},
        {u"", REG_SZ, sz(u""), "@=\"\""},
        {u"unicode \u65e5\u672c", REG_SZ, sz(u"\u00e9\U0001F600"),
         "\"unicode \xE6\x97\xA5\xE6\x9C\xAC\"=\"\xC3\xA9\xF0\x9F\x98\x80\""},
        {u"escapes", REG_SZ, sz(u"a\\\"b\\\\"), "\"escapes\"=\"a\\\\\\\"b\\\\\\\\\""},
        {u"sz inner nul",
         REG_SZ,
         {u'a', 0, 0, 0, u'b', 0, 0, 0},
         "\"sz inner nul\"=hex(1):61,00,00,00,62,00,00,00"},
        {u"sz no nul", REG_SZ, {u'a', 0}, "\"sz no nul\"=hex(1):61,00"},
        {u"sz odd", REG_SZ, {u'a', 0, 0}, "\"sz odd\"=hex(1):61,00,00"},
        {u"sz newline", REG_SZ, sz(u"a\nb"), "\"sz newline\"=hex(1):61,00,0a,00,62,00,00,00"},
        {u"sz lone surrogate", REG_SZ, sz(u"\xD800"), "\"sz lone surrogate\"=hex(1):00,d8,00,00"},
        {u"sz empty", REG_SZ, {}, "\"sz empty\"=hex(1):"},
        {u"expand", REG_EXPAND_SZ, sz(u"%x%"), "\"expand\"=hex(2):25,00,78,00,25,00,00,00"},
        {u"multi", REG_MULTI_SZ, {u'a', 0, 0, 0, 0, 0}, "\"multi\"=hex(7):61,00,00,00,00,00"},
        {u"dword", REG_DWORD, dword(0xDEADBEEF), "\"dword\"=dword:deadbeef"},
        {u"dword short", REG_DWORD, {1, 2}, "\"dword short\"=hex(4):01,02"},
        {u"big endian", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, "\"big endian\"=hex(5):00,00,00,01"},
        {u"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}, "\"qword\"=hex(b):01,02,03,04,05,06,07,08"},
        {u"none", REG_NONE, {}, "\"none\"=hex(0):"},
        {u"binary empty", REG_BINARY, {}, "\"binary empty\"=hex:"},
        {u"odd type", 0xFEDCBA98, {7}, "\"odd type\"=hex(fedcba98):07"},
        {u"wide", REG_BINARY, wide, nullptr},
    };
    for (const auto& c : cases)
        ASSERT_EQ(write(reg(), HKEY_USERS, u"Types", c.name, c.type, c.data), 0);
    std::string first = *reg().exportText(u"HKUS\\Types");
    for (const auto& c : cases) {
        if (c.text) {
            EXPECT_NE(first.find(std::string("\n") + c.text + "\n"), std::string::npos) << c.text;
        }
    }
    // Long hex data wraps with continuation lines no wider than 78 characters.
    EXPECT_NE(first.find("\"wide\"=hex:00,01,02,"), std::string::npos);
    std::size_t start = 0;
    while (start < first.size()) {
        std::size_t end = first.find('\n', start);
        EXPECT_LE(end - start, 78u) << first.substr(start, end - start);
        start = end + 1;
    }

    testing_support::TempDir other;
    auto copy = device::Registry::open(other.path() / "registry.db", other.path() / "none.reg");
    ASSERT_EQ(copy->importText(first), std::nullopt);
    for (const auto& c : cases)
        EXPECT_EQ(regtest::read(*copy, HKEY_USERS, u"Types", c.name), (Value{c.type, c.data}))
            << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(*copy->exportText(u"HKEY_USERS\\Types"), first);
    EXPECT_EQ(*copy->exportText(u""), all());
}

TEST_F(RegText, ImportReadsCommentsContinuationsShortRootsAndDeletes) {
    ASSERT_EQ(write(reg(), HKEY_CURRENT_USER, u"Old\\Sub", u"v", REG_DWORD, dword(1)), 0);
    ASSERT_EQ(write(reg(), HKEY_CURRENT_USER, u"Keep", u"gone", REG_DWORD, dword(1)), 0);
    ASSERT_EQ(write(reg(), HKEY_CURRENT_USER, u"Keep", u"stays", REG_DWORD, dword(2)), 0);
    const char* text = "REGEDIT4\r\n"
                       "\r\n"
                       "; a comment, then keys with short and oddly cased root names\r\n"
                       "[hklm\\Software\\New]\r\n"
                       "\"bin\"=hex:01,02,\\\r\n"
                       "    03 , 04,\\\r\n"
                       "  05\r\n"
                       "  \"spaced\" = dword:1F\r\n"
                       "@=\"default\"\r\n"
                       "\"str\"=HEX(1):41,00,00,00\r\n"
                       "[-HKCU\\Old]\r\n"
                       "[-HKCU\\NeverThere]\r\n"
                       "[HKEY_CURRENT_USER\\Keep]\r\n"
                       "\"gone\"=-\r\n"
                       "\"never\"=-\r\n"
                       "[HKCR\\.txt]\r\n"
                       "[HKUS\\Default]\r\n";
    ASSERT_EQ(reg().importText(text), std::nullopt);
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\New", u"bin"),
              (Value{REG_BINARY, {1, 2, 3, 4, 5}}));
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\New", u"spaced"),
              (Value{REG_DWORD, dword(0x1f)}));
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\New", u""), (Value{REG_SZ, sz(u"default")}));
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\New", u"str"), (Value{REG_SZ, sz(u"A")}));
    EXPECT_FALSE(OpenKey(reg(), HKEY_CURRENT_USER, u"Old"));
    EXPECT_EQ(read(HKEY_CURRENT_USER, u"Keep", u"gone"), std::nullopt);
    EXPECT_EQ(read(HKEY_CURRENT_USER, u"Keep", u"stays"), (Value{REG_DWORD, dword(2)}));
    EXPECT_TRUE(OpenKey(reg(), HKEY_CLASSES_ROOT, u".txt"));
    EXPECT_TRUE(OpenKey(reg(), HKEY_USERS, u"Default"));
}

TEST_F(RegText, ImportReadsUtf16WithByteOrderMarksAndUtf8WithOne) {
    std::u16string text = u"REGEDIT4\r\n[HKLM\\U]\r\n\"\u00e9\U0001F600\"=\"\u65e5\"\r\n";
    std::string little = "\xFF\xFE", big = "\xFE\xFF";
    for (char16_t c : text) {
        little += char(c & 0xFF);
        little += char(c >> 8);
        big += char(c >> 8);
        big += char(c & 0xFF);
    }
    for (const std::string& bytes :
         {little, big,
          std::string("\xEF\xBB\xBFREGEDIT4\n[HKLM\\U]\n\"\xC3\xA9\xF0\x9F\x98\x80\"="
                      "\"\xE6\x97\xA5\"\n")}) {
        ASSERT_EQ(reg().importText("REGEDIT4\n[-HKLM\\U]\n"), std::nullopt);
        ASSERT_EQ(reg().importText(bytes), std::nullopt);
        EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"U", u"\u00e9\U0001F600"),
                  (Value{REG_SZ, sz(u"\u65e5")}));
    }
}

TEST_F(RegText, AFileWithAnErrorChangesNothingAndNamesItsLine) {
    ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, u"Before", u"v", REG_DWORD, dword(1)), 0);
    const std::string before = all();
    const std::string good = "REGEDIT4\n[HKLM\\Touched]\n\"v\"=dword:2\n[-HKLM\\Before]\n";
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"", 1},
        {"REGEDIT5\n[HKLM\\A]\n", 1},
        {good + "[HKLM\\A", 5},
        {good + "[HKXX\\A]", 5},
        {good + "[HKLM\\A\\\\B]", 5},
        {good + "[-HKLM]", 5},
        {good + "[-HKEY_USERS\\]", 5},
        {good + "[HKLM\\" + std::string(256, 'k') + "]", 5},
        {good + "[HKLM" +
             [] {
                 std::string path;
                 for (int i = 0; i < 513; ++i)
                     path += "\\d";
                 return path;
             }() +
             "]",
         5},
        {good + "\"lost\"=dword:1", 5}, // after a key deletion
        {"REGEDIT4\n\"v\"=dword:1\n", 2},
        {good + "[HKLM\\A]\n\"bad \\escape\"=\"x\"", 6},
        {good + "[HKLM\\A]\n\"open=\"x\"", 6},
        {good + "[HKLM\\A]\n\"v\"=\"unterminated", 6},
        {good + "[HKLM\\A]\n\"v\"=\"x\" trailing", 6},
        {good + "[HKLM\\A]\n\"v\"=dword:123456789", 6},
        {good + "[HKLM\\A]\n\"v\"=dword:", 6},
        {good + "[HKLM\\A]\n\"v\"=dword:12g4", 6},
        {good + "[HKLM\\A]\n\"v\"=hex:01,,02", 6},
        {good + "[HKLM\\A]\n\"v\"=hex:01,", 6},
        {good + "[HKLM\\A]\n\"v\"=hex:100", 6},
        {good + "[HKLM\\A]\n\"v\"=hex(7:00", 6},
        {good + "[HKLM\\A]\n\"v\"=hex(123456789):00", 6},
        {good + "[HKLM\\A]\n\"v\"=text", 6},
        {good + "[HKLM\\A]\n\"v\"dword:1", 6},
        {good + "[HKLM\\A]\n\"\"=dword:1", 6},
        {good + "[HKLM\\A]\n\"" + std::string(256, 'n') + "\"=dword:1", 6},
        {good + "[HKLM\\A]\n\"v\"=\"\xC3\"", 6},
        {good + "[HKLM\\A]\n\"v\"=hex:01,\\\n  02,\\\n  zz", 6},
        {good + "[HKLM\\A]\n\"v\"=hex:01\njunk", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto error = reg().importText(c.text);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->line, c.line) << error->message;
        EXPECT_FALSE(error->message.empty());
        EXPECT_EQ(all(), before);
    }
    // A UTF-16 file with an unpaired surrogate is refused too, naming its line.
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : std::u16string(u"REGEDIT4\n[HKLM\\A]\n\"\xDC00\"=dword:1\n")) {
        utf16 += char(c & 0xFF);
        utf16 += char(c >> 8);
    }
    auto error = reg().importText(utf16);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, 3);
    EXPECT_EQ(all(), before);

    ASSERT_EQ(reg().importText(good), std::nullopt);
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Touched", u"v"), (Value{REG_DWORD, dword(2)}));
    EXPECT_FALSE(OpenKey(reg(), HKEY_LOCAL_MACHINE, u"Before"));
}

TEST_F(RegText, NamesThatNoLineCanHoldAreRefusedOnExport) {
    ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, u"Fine", u"two\nlines", REG_DWORD, dword(1)), 0);
    EXPECT_THROW(reg().exportText(u"HKLM\\Fine"), device::DeviceError);
    ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, u"Bad\xD800", u"v", REG_DWORD, dword(1)), 0);
    EXPECT_THROW(reg().exportText(u"HKLM\\Bad\xD800"), device::DeviceError);
}

} // namespace
