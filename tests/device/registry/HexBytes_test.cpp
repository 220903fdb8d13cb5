/*
 * Checks the registry's comma-separated hex byte lists in both directions: parseHexBytes against a
 * table of Exact and Lenient inputs, and hexBytesText by writing all 256 byte values and parsing
 * them back. In the Exact form an item is one or two hex digits with nothing around it, and an
 * empty text is an empty list. The Lenient form also lets blanks and tabs surround items and a
 * carriage return end the text. A failed parse reports through its last argument the offending
 * item, or an empty view when the fault is an item that is missing, as with a leading, trailing or
 * doubled comma.
 */
#include <gtest/gtest.h>

#include "device/registry/HexBytes.h"

namespace {

using device::HexBytesForm;

// One table row: the input and form, whether it parses, and then either the expected bytes or the
// item expected in the error report.
struct ParseCase {
    std::string text;
    HexBytesForm form;
    bool ok;
    std::vector<std::uint8_t> bytes; // when ok
    std::string bad;                 // the item shown when not
};

TEST(HexBytes, ReadsListsInTheExactAndTheLenientForm) {
    const auto exact = HexBytesForm::Exact, lenient = HexBytesForm::Lenient;
    // Lenient reports the bad item trimmed of blanks, so "00, 100 " reports "100", while Exact
    // keeps the space and reports " 01".
    const ParseCase cases[] = {
        {"", exact, true, {}, ""},
        {"00,1f,FF", exact, true, {0x00, 0x1F, 0xFF}, ""},
        {"7", exact, false, {}, "7"},
        {"00,", exact, false, {}, ""},
        {",00", exact, false, {}, ""},
        {"00, 01", exact, false, {}, " 01"},
        {"100", exact, false, {}, "100"},
        {"0g", exact, false, {}, "0g"},
        {"  ", exact, false, {}, "  "},
        {"  \t", lenient, true, {}, ""},
        {" 0, a ,\t1f\r", lenient, true, {0x00, 0x0A, 0x1F}, ""},
        {"00,,01", lenient, false, {}, ""},
        {"00,01,", lenient, false, {}, ""},
        {"00, 100 ", lenient, false, {}, "100"},
        {"00,+1", lenient, false, {}, "+1"},
        {"0 1", lenient, false, {}, "0 1"},
        {"\r01", lenient, false, {}, "\r01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::uint8_t> out;
        // Seeded with a non-empty marker, so a failing parse that never sets bad fails every row,
        // even those expecting an empty view.
        std::string_view bad = "unset";
        EXPECT_EQ(device::parseHexBytes(c.text, c.form, out, &bad), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.bytes);
        } else {
            EXPECT_EQ(bad, c.bad);
        }
    }
}

TEST(HexBytes, WritesWhatTheExactFormReadsBack) {
    EXPECT_EQ(device::hexBytesText({}), "");
    std::vector<std::uint8_t> all;
    for (unsigned b = 0; b < 256; ++b)
        all.push_back(std::uint8_t(b));
    const std::string text = device::hexBytesText(all);
    // Each byte is two lowercase digits, joined by commas with none trailing, so 256 bytes make
    // 512 + 255 = 767 characters.
    EXPECT_EQ(text.substr(0, 12), "00,01,02,03,");
    EXPECT_EQ(text.substr(text.size() - 8), "fd,fe,ff");
    // out starts non-empty, so this shows that parseHexBytes appends to it rather than replacing
    // its contents.
    std::vector<std::uint8_t> back = {0x42};
    ASSERT_TRUE(device::parseHexBytes(text, HexBytesForm::Exact, back));
    all.insert(all.begin(), 0x42); // appended to what out held
    EXPECT_EQ(back, all);
}

} // namespace
