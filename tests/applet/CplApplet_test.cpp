// pixset.cpl as the Control Panel sees it before any dialog opens: its one export, the answers
// to every message, the item record byte for byte, and the resources its dialogs are made of.

#include <algorithm>
#include <cstring>

#include "device/core/Text.h"
#include "device/window/DialogTemplate.h"
#include "tests/applet/PixsetTest.h"

namespace applet_test {
namespace {

// PixsetTest's SetUp boots the device from the default Rom, so each test here starts with a fresh
// ROM image and an applet that has not been loaded.
class CplAppletTest : public PixsetTest {};

// The bytes of a resource, or nothing when the module has none of that name and type.
std::optional<std::vector<std::uint8_t>> ResourceBytes(HMODULE module, WORD id, LPCWSTR type) {
    // A null handle means this module has no resource of that id and type, which the caller sees
    // as nullopt.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found)
        return std::nullopt;
    // The resource's size comes from SizeofResource; LockResource gives the start of the data,
    // which is copied so the bytes outlive the module.
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
    return std::vector<std::uint8_t>(data, data + SizeofResource(module, found));
}

// Each WORD becomes two bytes in the machine's byte order, for example {106, 1} becomes four
// bytes. Because a resource stores its words the same way, the two can be compared byte for byte.
std::vector<std::uint8_t> Words(std::initializer_list<WORD> words) {
    std::vector<std::uint8_t> bytes(words.size() * 2);
    std::memcpy(bytes.data(), std::data(words), bytes.size());
    return bytes;
}

TEST_F(CplAppletTest, ExportsOnlyTheControlPanelEntry) {
    withApplet([](HMODULE module, const Entry&) {
        // The entry name is looked up as a char16_t string, as the device's GetProcAddressW takes
        // it.
        EXPECT_TRUE(GetProcAddressW(module, u"CPlApplet"));
        for (const char16_t* name :
             {u"SetupDlgProc", u"AboutDlgProc", u"appletModule", u"appletIcon", u"setupDialog",
              u"setupMenuBar", u"BuildWindowsPath"}) {
            // The names are plain ASCII, so copying each char16_t into a char keeps them readable
            // in the trace.
            SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
            EXPECT_FALSE(GetProcAddressW(module, name));
        }
    });
}

// CPL_INIT and CPL_GETCOUNT answer 1 and every other message answers 0, including numbers that are
// no CPL message at all, such as 0, 9, 0x111 and 0xFFFFFFFF.
TEST_F(CplAppletTest, AnswersEveryMessageAndFillsOnlyTheNewInquiryRecord) {
    struct Case {
        UINT msg;
        LONG result;
    } cases[] = {
        {CPL_INIT, 1}, {CPL_GETCOUNT, 1}, {CPL_INQUIRE, 0}, {CPL_SELECT, 0},
        {CPL_STOP, 0}, {CPL_EXIT, 0},     {0, 0},           {9, 0},
        {0x111, 0},    {0xFFFFFFFF, 0},
    };
    withApplet([&](HMODULE, const Entry& cpl) {
        // Top-level windows are counted before and after, so a message that opened a window would
        // show as a higher count.
        std::size_t windows = device::Automation(dev().windows()).topLevelWindows().size();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.msg);
            // The record is passed as lParam2 and filled with 0xCD. Because every byte, the 16
            // spare ones included, is still 0xCD afterwards, no message in the table writes there,
            // not even CPL_INQUIRE.
            std::uint8_t record[sizeof(NEWCPLINFOW) + 16];
            std::memset(record, 0xCD, sizeof record);
            EXPECT_EQ(cpl(c.msg, 0, reinterpret_cast<LPARAM>(record)), c.result);
            EXPECT_TRUE(std::all_of(std::begin(record), std::end(record),
                                    [](std::uint8_t b) { return b == 0xCD; }));
        }
        // None of them opened anything.
        EXPECT_EQ(device::Automation(dev().windows()).topLevelWindows().size(), windows);
    });
}

// Only CPL_NEWINQUIRE fills the record. The expected image is built by hand in want and compared
// byte by byte.
TEST_F(CplAppletTest, NewInquiryWritesTheRecordByteForByte) {
    withApplet([](HMODULE, const Entry& cpl) {
        // The record with guard bytes after it; the item index is not looked at.
        for (LPARAM item : {0, 1, 7}) {
            SCOPED_TRACE(item);
            std::uint8_t record[sizeof(NEWCPLINFOW) + 16];
            std::memset(record, 0xCD, sizeof record);
            ASSERT_EQ(cpl(CPL_NEWINQUIRE, item, reinterpret_cast<LPARAM>(record)), 0);

            // want starts as all guard bytes, so any byte that the applet writes beyond a text's
            // terminator, or past the record, shows up as a mismatch.
            std::uint8_t want[sizeof record];
            std::memset(want, 0xCD, sizeof want);
            auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(want + at, &v, 4); };
            // A text takes two bytes per character plus a two-byte zero; the rest of its field
            // must stay 0xCD.
            auto putText = [&](std::size_t at, std::u16string_view text) {
                std::memcpy(want + at, text.data(), text.size() * 2);
                std::memset(want + at + text.size() * 2, 0, 2);
            };
            // The size field is 468. That is five 4-byte fields, then 32, 64 and 128 UTF-16
            // characters, which puts the name at 20, the info text at 84 and the help file at 212,
            // and 212 + 256 = 468.
            put32(0, 468);
            put32(4, 0);
            put32(8, 0);
            put32(12, 0);
            // The icon handle's value cannot be known ahead, so it is copied from the record into
            // want, and only a zero handle fails.
            std::uint32_t icon;
            std::memcpy(&icon, record + 16, 4);
            EXPECT_NE(icon, 0u) << "the icon handle";
            put32(16, icon);
            putText(20, u"Pixdub");
            putText(84, u"Pixdub Setup");
            // The empty help file is just its two-byte terminator at 212; the 254 bytes after it
            // must stay guard bytes.
            putText(212, u"");
            // With ASSERT, the first wrong byte stops the loop, and its offset is named.
            for (std::size_t i = 0; i < sizeof record; ++i)
                ASSERT_EQ(record[i], want[i]) << "byte " << i;
        }
        // No record to fill: nothing is written, and the answer stays the same.
        EXPECT_EQ(cpl(CPL_NEWINQUIRE, 0, 0), 0);
        // The same icon every time: the one loaded at attach.
        NEWCPLINFOW a, b;
        // Two records filled one after the other must hold the same handle.
        cpl(CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&a));
        cpl(CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(a.hIcon, b.hIcon);
    });
}

// The expected dialog templates, item by item in resource order. Both dialogs must use the same
// window style and the System font at 8 points.
TEST_F(CplAppletTest, DialogTemplatesHoldTheirControls) {
    struct Item {
        UINT id;
        const char16_t* className;
        const char16_t* text; // nullptr: a notice, any text that is not empty
        DWORD style;
        short x, y, cx, cy;
    };
    struct Dialog {
        WORD id;
        const char16_t* caption;
        short cx, cy;
        std::vector<Item> items;
    } dialogs[] = {
        {102,
         u"Pixdub Setup",
         132,
         134,
         {
             {1001, u"Button", u"Original driver", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 33,
              33, 88, 17},
             {1002, u"Button", u"QVGA mode", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 33, 49, 86,
              16},
             {1003, u"Button", u"Apply", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 32,
              96, 64, 28},
             {0xFFFF, u"Static", nullptr, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 4, 4, 125,
              29},
         }},
        {103,
         u"Pixdub About",
         139,
         134,
         {
             {0xFFFF, u"Static", u"D50a Pixdub v1.07", WS_CHILD | WS_VISIBLE | SS_CENTER, 4, 10,
              128, 12},
             {0xFFFF, u"Static", nullptr, WS_CHILD | WS_VISIBLE | SS_CENTER, 4, 22, 128, 12},
             {0xFFFF, u"Static", nullptr, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 87, 128, 22},
             {0xFFFF, u"Static", nullptr, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 42, 128, 37},
         }},
    };
    withApplet([&](HMODULE module, const Entry&) {
        for (const Dialog& d : dialogs) {
            SCOPED_TRACE(d.id);
            auto bytes = ResourceBytes(module, d.id, RT_DIALOG);
            ASSERT_TRUE(bytes);
            // parse gives no template for bytes it cannot read, so the test stops instead of
            // reading items that are not there.
            auto t = device::DialogTemplate::parse(bytes->data(), bytes->size());
            ASSERT_TRUE(t);
            EXPECT_EQ(t->style, WS_POPUP | WS_CAPTION | DS_SETFOREGROUND | DS_SETFONT);
            EXPECT_EQ(t->title, d.caption);
            EXPECT_EQ(t->faceName, u"System");
            EXPECT_EQ(t->pointSize, 8);
            EXPECT_EQ(std::tuple(t->cx, t->cy), std::tuple(d.cx, d.cy));
            ASSERT_EQ(t->items.size(), d.items.size());
            for (std::size_t i = 0; i < d.items.size(); ++i) {
                SCOPED_TRACE(i);
                const auto& got = t->items[i];
                const Item& want = d.items[i];
                // Only the low 16 bits of a parsed id are compared, so the 0xFFFF of the static
                // items matches whatever width got.id has.
                EXPECT_EQ(got.id & 0xFFFF, want.id);
                // Class names are matched without regard to case, so "BUTTON" and "Button" both
                // pass.
                EXPECT_TRUE(device::equalsIgnoringCase(got.className, want.className));
                if (want.text)
                    EXPECT_EQ(got.title, want.text);
                else
                    EXPECT_FALSE(got.title.empty());
                // The style must match exactly, so a control with any extra or missing bit fails.
                EXPECT_EQ(got.style, want.style);
                EXPECT_EQ(std::tuple(got.x, got.y, got.cx, got.cy),
                          std::tuple(want.x, want.y, want.cx, want.cy));
            }
        }
    });
}

TEST_F(CplAppletTest, MenuBarIconAndStringResources) {
    withApplet([](HMODULE module, const Entry&) {
        // The shell's menu-bar record: menu 106, one button with no image, command 40002,
        // enabled, sized to its label, label string 40005, no drop-down menu.
        EXPECT_EQ(ResourceBytes(module, 106, RT_RCDATA),
                  Words({106, 1, 0xFFFE, 40002, 0x04, 0x10, 40005, 0, 0xFFFF}));
        // Menu 106: one item "About", command 40002, the last one.
        EXPECT_EQ(ResourceBytes(module, 106, RT_MENU),
                  Words({0, 0, 0x0080, 40002, u'A', u'b', u'o', u'u', u't', 0}));
        // LoadStringW returns the 5 characters it copied, not counting the terminator; the zeroed
        // buffer ends the string for the comparison.
        WCHAR label[16] = {};
        EXPECT_EQ(LoadStringW(module, 40005, label, 16), 5);
        EXPECT_EQ(std::u16string(label), u"About");

        // Icon group 101: one 32 x 32 image of 16 colours, 4 bits a pixel.
        auto group = ResourceBytes(module, 101, RT_GROUP_ICON);
        ASSERT_TRUE(group);
        // An icon group is a 6-byte header and one 14-byte entry per image, so 20 bytes means
        // exactly one image.
        ASSERT_EQ(group->size(), 6u + 14u);
        WORD header[3];
        std::memcpy(header, group->data(), sizeof header);
        // The three header words are reserved (0), resource type (1, an icon) and the number of
        // images (1).
        EXPECT_EQ(std::tuple(header[0], header[1], header[2]), std::tuple(0, 1, 1));
        const std::uint8_t* entry = group->data() + 6;
        // The entry starts with width, height and colour count as single bytes.
        EXPECT_EQ(std::tuple(entry[0], entry[1], entry[2]), std::tuple(32, 32, 16));
        WORD planes, bits;
        // The colour planes are at byte 4 of the entry and the bits per pixel at byte 6.
        std::memcpy(&planes, entry + 4, 2);
        std::memcpy(&bits, entry + 6, 2);
        EXPECT_EQ(std::tuple(planes, bits), std::tuple(1, 4));
        WORD imageId;
        // The last word of the entry, at byte 12, is the id of the RT_ICON resource that holds the
        // image.
        std::memcpy(&imageId, entry + 12, 2);
        auto image = ResourceBytes(module, imageId, RT_ICON);
        ASSERT_TRUE(image);
        // Header, 16 palette entries, 32 rows of colour and 32 rows of mask.
        EXPECT_EQ(image->size(), 40u + 16 * 4 + 32 * 16 + 32 * 4);
        // The group must also load as an icon through the API, not just be present as bytes.
        EXPECT_TRUE(LoadIconW(module, MAKEINTRESOURCEW(101)));
    });
}

} // namespace
} // namespace applet_test
