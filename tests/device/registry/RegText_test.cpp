// REGEDIT4 import and export.

#include <gtest/gtest.h>

#include "device/core/Text.h"
#include "device/registry/Registry.h"
#include "device/system/Device.h"
#include "tests/device/registry/RegTestSupport.h"
#include "tests/support/DeviceTest.h"

using namespace regtest;

namespace {

// Each test gets a fresh registry in its own temporary directory; the test never writes the second
// file, and the registry starts with only the four empty roots that kEmpty shows.
class RegText : public ::testing::Test {
protected:
    // m_dir is declared before m_registry, so the directory exists when open runs and is removed
    // only after the registry is destroyed.
    RegText()
        : m_registry(
              device::Registry::open(m_dir.path() / "registry.db", m_dir.path() / "none.reg")) {}

    device::Registry& reg() { return *m_registry; }
    // An empty path exports every root. The result is dereferenced directly because only a missing
    // key or an unknown root gives nullopt.
    std::string all() { return *m_registry->exportText(u""); }
    std::optional<Value> read(HKEY root, std::u16string_view path, std::u16string_view name) {
        return regtest::read(*m_registry, root, path, name);
    }

    testing_support::TempDir m_dir;
    std::unique_ptr<device::Registry> m_registry;
};

// The four roots come in this fixed order, each after a blank line, even when they hold nothing.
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
    // Writing and then deleting a value leaves Soft\\A\\Empty as a key with no values, which still
    // gets its own header line.
    OpenKey a(reg(), HKEY_LOCAL_MACHINE, u"Soft\\A\\Empty");
    ASSERT_EQ(reg().deleteValue(a.get(), u"x"), 0);
    ASSERT_EQ(write(reg(), HKEY_CURRENT_USER, u"", u"top", REG_BINARY, {0xff, 0}), 0);

    // Each key is followed by its whole subtree before its siblings, and A comes before b although
    // b was created first. b's values keep their creation order. The default value is written as
    // @, quotes and backslashes are escaped with a backslash, and the non-ASCII character comes
    // out as UTF-8 bytes.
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
    // A missing key or an unknown root makes exportText return nullopt, not an empty document.
    EXPECT_EQ(reg().exportText(u"HKLM\\Soft\\Missing"), std::nullopt);
    EXPECT_EQ(reg().exportText(u"HKXX\\Soft"), std::nullopt);
}

TEST_F(RegText, EveryTypeSurvivesARoundTripExactly) {
    // A hundred bytes valued 0 to 99, too many for one 78-character line.
    Bytes wide(100);
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = BYTE(i);
    // Data the quoted syntax cannot carry exactly falls back to hex(type). For REG_SZ that means
    // an inner NUL, a missing terminator, an odd length, a newline, a lone surrogate or no bytes
    // at all. A REG_DWORD that is not four bytes is written as hex(4), and an unknown type is
    // written in full as hex(fedcba98).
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
            // Each expected line is searched for between newlines, so it cannot match part of a
            // longer line.
            EXPECT_NE(first.find(std::string("\n") + c.text + "\n"), std::string::npos) << c.text;
        }
    }
    // Long hex data wraps with continuation lines no wider than 78 characters.
    EXPECT_NE(first.find("\"wide\"=hex:00,01,02,"), std::string::npos);
    std::size_t start = 0;
    while (start < first.size()) {
        std::size_t end = first.find('\n', start);
        // Relies on every line ending with a newline, including the last, as the export does;
        // otherwise find returns npos and the width check fails.
        EXPECT_LE(end - start, 78u) << first.substr(start, end - start);
        start = end + 1;
    }

    testing_support::TempDir other;
    // A second, independent registry, so the values read back can only have come from the import.
    auto copy = device::Registry::open(other.path() / "registry.db", other.path() / "none.reg");
    // importText returns nullopt on success and an error otherwise.
    ASSERT_EQ(copy->importText(first), std::nullopt);
    for (const auto& c : cases)
        EXPECT_EQ(regtest::read(*copy, HKEY_USERS, u"Types", c.name), (Value{c.type, c.data}))
            << std::string(c.name.begin(), c.name.end());
    // A byte-identical re-export shows that no value changed form during the round trip.
    EXPECT_EQ(*copy->exportText(u"HKEY_USERS\\Types"), first);
    // Comparing the copy's full export with the original's also shows that the import created
    // nothing outside HKEY_USERS\\Types.
    EXPECT_EQ(*copy->exportText(u""), all());
}

TEST_F(RegText, ImportReadsCommentsContinuationsShortRootsAndDeletes) {
    ASSERT_EQ(write(reg(), HKEY_CURRENT_USER, u"Old\\Sub", u"v", REG_DWORD, dword(1)), 0);
    ASSERT_EQ(write(reg(), HKEY_CURRENT_USER, u"Keep", u"gone", REG_DWORD, dword(1)), 0);
    ASSERT_EQ(write(reg(), HKEY_CURRENT_USER, u"Keep", u"stays", REG_DWORD, dword(2)), 0);
    // Covers CRLF line ends, a ; comment, and hex continued over lines with trailing backslashes
    // and blanks around commas. It also has blanks around = and before a name, an uppercase
    // HEX(1), and deletions of keys and values both present and absent.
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
    // The three continued lines join into one list of five bytes.
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\New", u"bin"),
              (Value{REG_BINARY, {1, 2, 3, 4, 5}}));
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\New", u"spaced"),
              (Value{REG_DWORD, dword(0x1f)}));
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\New", u""), (Value{REG_SZ, sz(u"default")}));
    // HEX(1) stores REG_SZ with exactly the bytes given, and those bytes equal sz(u"A").
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Software\\New", u"str"), (Value{REG_SZ, sz(u"A")}));
    // Deleting Old also removed its subkey Sub, and deleting a key or value that never existed is
    // not an error.
    EXPECT_FALSE(OpenKey(reg(), HKEY_CURRENT_USER, u"Old"));
    EXPECT_EQ(read(HKEY_CURRENT_USER, u"Keep", u"gone"), std::nullopt);
    EXPECT_EQ(read(HKEY_CURRENT_USER, u"Keep", u"stays"), (Value{REG_DWORD, dword(2)}));
    // A key line with no values under it still creates the key.
    EXPECT_TRUE(OpenKey(reg(), HKEY_CLASSES_ROOT, u".txt"));
    EXPECT_TRUE(OpenKey(reg(), HKEY_USERS, u"Default"));
}

TEST_F(RegText, ImportReadsUtf16WithByteOrderMarksAndUtf8WithOne) {
    std::u16string text = u"REGEDIT4\r\n[HKLM\\U]\r\n\"\u00e9\U0001F600\"=\"\u65e5\"\r\n";
    // Byte-order marks, then each UTF-16 unit's two bytes in that mark's order; the emoji is
    // already two surrogate units in text.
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
        // Deleting U first makes each pass prove that its own import created the value.
        ASSERT_EQ(reg().importText("REGEDIT4\n[-HKLM\\U]\n"), std::nullopt);
        ASSERT_EQ(reg().importText(bytes), std::nullopt);
        EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"U", u"\u00e9\U0001F600"),
                  (Value{REG_SZ, sz(u"\u65e5")}));
    }
}

TEST_F(RegText, AFileWithAnErrorChangesNothingAndNamesItsLine) {
    ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, u"Before", u"v", REG_DWORD, dword(1)), 0);
    const std::string before = all();
    // good adds Touched and deletes Before, so an unchanged export after each failure shows that
    // none of good's lines took effect.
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
                 // 513 short components, so the path is refused by its depth, not by the length of
                 // a component.
                 for (int i = 0; i < 513; ++i)
                     path += "\\d";
                 return path;
             }() +
             "]",
         5},
        {good + "\"lost\"=dword:1", 5}, // after a key deletion
        {"REGEDIT4\n\"v\"=dword:1\n", 2},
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
        {good + "[HKLM\\A]\n\"" + std::string(256, 'n') + "\"=dword:1", 6},
        {good + "[HKLM\\A]\n\"v\"=hex:01,\\\n  02,\\\n  zz", 6},
        {good + "[HKLM\\A]\n\"v\"=hex:01\njunk", 7},
        {good + "[HKLM\\A]\n\"v\"=\"x\" trailing \\", 6},
        {good + "[HKLM\\A]\n\"v=\"x\"", 6},
        {good + "[HKLM\\A]\n@hex:61,00,62=dword:1", 6},
        {good + "[HKLM\\A]\n@hex:00,00=dword:1", 6},
        {good + "[@hex:48,00,4b]", 5},
        // Windows-1252 has no character for 0x81.
        {good + "[HKLM\\A]\n\"v\"=\"\x81\"", 6},
    };
    // Each case must give the expected line and a non-empty message, and must leave the export
    // exactly as before.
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
    // The unpaired low surrogate is on the third line, after a valid header and key line.
    for (char16_t c : std::u16string(u"REGEDIT4\n[HKLM\\A]\n\"\xDC00\"=dword:1\n")) {
        utf16 += char(c & 0xFF);
        utf16 += char(c >> 8);
    }
    auto error = reg().importText(utf16);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, 3);
    EXPECT_EQ(all(), before);

    // good on its own imports cleanly, so each failure above came from the lines appended to it.
    ASSERT_EQ(reg().importText(good), std::nullopt);
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Touched", u"v"), (Value{REG_DWORD, dword(2)}));
    EXPECT_FALSE(OpenKey(reg(), HKEY_LOCAL_MACHINE, u"Before"));
}

// What an error quotes of the input is a short excerpt, escaped: no control character, NUL or
// invalid byte reaches the message, however long or hostile the line.
TEST_F(RegText, ErrorsQuoteAShortEscapedExcerpt) {
    // Escape sequences, a BEL, a NUL and a 0xff byte, then 2u << 20 = 2,097,152 copies of x.
    const std::string hostile =
        "\x1b]2;title\x07\x1b[31m" + std::string("\0\xff", 2) + std::string(2u << 20, 'x');
    // The same tail in four places: a bare line, quoted data, hex data and a key name.
    for (const std::string& text :
         {"REGEDIT4\n" + hostile, "REGEDIT4\n[HKLM\\A]\n\"v\"=" + hostile,
          "REGEDIT4\n[HKLM\\A]\n\"v\"=hex:" + hostile, "REGEDIT4\n[" + hostile + "]"}) {
        auto error = reg().importText(text);
        ASSERT_TRUE(error.has_value());
        // Under 200 bytes however long the line, so the excerpt must be cut.
        EXPECT_LT(error->message.size(), 200u);
        std::u16string decoded;
        // The message must decode without error, and no decoded unit may be a C0 or C1 control or
        // DEL.
        EXPECT_TRUE(device::tryToUtf16(error->message, decoded)) << error->message;
        for (char16_t c : decoded)
            EXPECT_TRUE(c >= 0x20 && c != 0x7f && (c < 0x80 || c > 0x9f)) << error->message;
        // The escape and BEL show up as the text \\x1b and \\x07, so the excerpt keeps the start
        // of the line in readable form.
        EXPECT_NE(error->message.find("\\x1b]2;title\\x07"), std::string::npos) << error->message;
    }
}

TEST_F(RegText, NamesThatNoLineCanHoldExportAndImportBackExactly) {
    // 200 + 2 + 53 = 255 units with a CR LF in the middle.
    const std::u16string longName = std::u16string(200, u'n') + u"\r\n" + std::u16string(53, u'm');
    const struct {
        std::u16string path;
        std::u16string name;
    } cases[] = {
        {u"Odd", u"two\nlines"},           {u"Odd", u"carriage\rreturn"},
        {u"Odd", u"lone \xDC00 low"},      {u"Odd", longName},
        {u"Odd\\key\nwith a break", u"v"}, {u"Odd\\Bad\xD800", u"line\nbreak"},
    };
    for (const auto& c : cases)
        ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, c.path, c.name, REG_DWORD, dword(7)), 0);
    ASSERT_EQ(write(reg(), HKEY_LOCAL_MACHINE, u"Odd", u"plain", REG_SZ, sz(u"x")), 0);
    const std::string text = all();
    EXPECT_NE(text.find("\n\"plain\"=\"x\"\n"), std::string::npos);
    // A name that cannot sit in quotes is written after @hex: as the bytes of its UTF-16 units;
    // only the plain name keeps the quoted form.
    EXPECT_NE(text.find("\n@hex:74,00,77,00,6f,00,0a,00,6c,00"), std::string::npos) << text;

    testing_support::TempDir other;
    auto copy = device::Registry::open(other.path() / "registry.db", other.path() / "none.reg");
    // Key paths and names with breaks or lone surrogates come back exactly, and the copy
    // re-exports byte for byte.
    ASSERT_EQ(copy->importText(text), std::nullopt);
    for (const auto& c : cases)
        EXPECT_EQ(regtest::read(*copy, HKEY_LOCAL_MACHINE, c.path, c.name),
                  (Value{REG_DWORD, dword(7)}));
    EXPECT_EQ(*copy->exportText(u""), text);
}

// Little-endian UTF-16 after its byte-order mark.
std::string utf16le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

// Files as the device's own tools and the desktop's registry editor write them.
TEST_F(RegText, RealRegistryFilesImportAsThePlatformsEditorReadsThem) {
    const struct {
        std::string text; // the lines after the header and a key [HKLM\Real]
        // The code page importText decodes a file's bytes with when the file has no byte-order
        // mark; the utf8 row passes 65001.
        unsigned codePage;
        std::u16string name;
        Value value;
    } cases[] = {
        {"\"Caf\xE9\"=\"\x80 5 \x93q\x94\"",
         0,
         u"Caf\u00e9",
         {REG_SZ, sz(u"\u20ac 5 \u201cq\u201d")}},
        {"\"\xCF\xF0\xE8\"=\"\xE2\"", 1251, u"\u041f\u0440\u0438", {REG_SZ, sz(u"\u0432")}},
        {"\"utf8\"=\"\xC3\xA9\"", 65001, u"utf8", {REG_SZ, sz(u"\u00e9")}},
        {"@=\"\\Windows\\x.exe \"%1\"\"", 0, u"", {REG_SZ, sz(u"\\Windows\\x.exe \"%1\"")}},
        {"\"Cmd\"=\"\"\\Program Files\\a.exe\" -s\"",
         0,
         u"Cmd",
         {REG_SZ, sz(u"\"\\Program Files\\a.exe\" -s")}},
        {"\"Path\"=\"\\Windows\\Start Menu\\new\"",
         0,
         u"Path",
         {REG_SZ, sz(u"\\Windows\\Start Menu\\new")}},
        {"\"Dir\"=\"C:\\\"", 0, u"Dir", {REG_SZ, sz(u"C:\\")}},
        {"\"Escaped\"=\"a\\\"b\\\\c\"", 0, u"Escaped", {REG_SZ, sz(u"a\"b\\c")}},
        {"\"say \"hi\"\"=dword:1", 0, u"say \"hi\"", {REG_DWORD, dword(1)}},
        {"\"\"=\"default\"", 0, u"", {REG_SZ, sz(u"default")}},
        {"\"\" = dword:2", 0, u"", {REG_DWORD, dword(2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Removing Real before each row keeps a value from an earlier row from satisfying this
        // row's read.
        ASSERT_EQ(reg().importText("REGEDIT4\n[-HKLM\\Real]\n"), std::nullopt);
        auto error = reg().importText(
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Real]\r\n" + c.text + "\r\n", c.codePage);
        // The streamed text is built only when the assertion fails, so error is dereferenced only
        // when it holds a value.
        ASSERT_EQ(error, std::nullopt) << error->line << ": " << error->message;
        EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Real", c.name), c.value);
    }

    // The desktop editor's header, in UTF-16 with its byte-order mark and in UTF-8.
    const std::u16string version5 = u"Windows Registry Editor Version 5.00\r\n\r\n"
                                    u"[HKEY_LOCAL_MACHINE\\Five]\r\n"
                                    u"\"\u65e5\"=\"C:\\Temp\"\r\n"
                                    u"\"x\"=hex(2):25,00,00,00\r\n";
    // The version 5 header is accepted both as UTF-16 with a mark and as UTF-8, and hex(2) data is
    // stored as REG_EXPAND_SZ with its bytes unchanged.
    for (const std::string& bytes : {utf16le(version5), device::toUtf8(version5)}) {
        ASSERT_EQ(reg().importText("REGEDIT4\n[-HKLM\\Five]\n"), std::nullopt);
        ASSERT_EQ(reg().importText(bytes), std::nullopt);
        EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Five", u"\u65e5"), (Value{REG_SZ, sz(u"C:\\Temp")}));
        EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Five", u"x"), (Value{REG_EXPAND_SZ, {0x25, 0, 0, 0}}));
    }
}

// A whole device's export as users have it: thousands of keys and values, ANSI text, every odd
// form sprinkled through. It imports whole, and what is exported of it imports back to the same.
TEST_F(RegText, AWholeDevicesAnsiExportImportsAndRoundTrips) {
    std::string text = "REGEDIT4\r\n";
    // 1850 keys spread over 37 Soft parents. Every fifth key gets an @ default and every seventh a
    // "" one, so every 35th key sets its default twice.
    for (int k = 0; k < 1850; ++k) {
        text += "\r\n[HKEY_LOCAL_MACHINE\\Device\\Soft" + std::to_string(k % 37) + "\\K" +
                std::to_string(k) + "]\r\n";
        if (k % 5 == 0)
            text += "@=\"\\Windows\\app" + std::to_string(k) + ".exe \"%1\"\"\r\n";
        if (k % 7 == 0)
            text += "\"\"=\"Caf\xE9\"\r\n";
        text += "\"Path\"=\"\\Program Files\\T\xE9st " + std::to_string(k) + "\"\r\n";
        text += "\"Size\"=dword:" + std::to_string(k % 10) + "\r\n";
    }
    ASSERT_EQ(reg().importText(text), std::nullopt);
    // K5 is under Soft5 because 5 % 37 is 5, and K1813 is under Soft0 because 1813 = 49 × 37.
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Device\\Soft5\\K5", u""),
              (Value{REG_SZ, sz(u"\\Windows\\app5.exe \"%1\"")}));
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"Device\\Soft0\\K1813", u"Path"),
              (Value{REG_SZ, sz(u"\\Program Files\\T\u00e9st 1813")}));

    // The export uses the stored spelling of each path, so a second import and re-export must
    // reproduce it byte for byte.
    const std::string exported = *reg().exportText(u"HKLM\\Device");
    testing_support::TempDir other;
    auto copy = device::Registry::open(other.path() / "registry.db", other.path() / "none.reg");
    ASSERT_EQ(copy->importText(exported), std::nullopt);
    EXPECT_EQ(*copy->exportText(u"HKLM\\Device"), exported);
}

} // namespace
