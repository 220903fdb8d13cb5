// The resources the settings sheet is built from, read out of YqVGA.exe: the four page
// templates with every control in template order, the command bar's toolbar, bitmap and string.

#include <cstring>

#include <gtest/gtest.h>

#include "device/window/DialogTemplate.h"
#include "platform/win32.h"
#include "switcher/res/resource.h"
#include "tests/support/DeviceTest.h"

namespace settings_test {
namespace {

// Loads the program image as a library inside the device process and reads its dialog and
// command-bar resources directly, comparing them with tables written out here. Each Page gives a
// template's caption, size and controls; the controls must match in count and in template order,
// by id, class ignoring case, title, position, size and required style bits. The Registry and
// Files pages share the one layout built by ListPageItems and differ only in list id, entry-box
// width and notice. The second test reads the raw toolbar words, samples the bitmap's edge and
// crossing pixels, and loads the button's string.
constexpr char16_t kProgram[] = u"\\Windows\\YqVGA.exe";

// Lowers only A to Z; every other character passes unchanged, which is enough for the ASCII class
// names compared here.
std::u16string Lower(std::u16string text) {
    for (auto& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return text;
}

// Keeps the low byte of each UTF-16 unit, which reproduces the ASCII page titles used for
// SCOPED_TRACE.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// One control as the template should hold it; an id of -1 stands for a control without an id and
// is compared on its low 16 bits as 0xFFFF.
struct Item {
    int id;
    const char16_t* className; // compared ignoring case
    const char16_t* title;
    short x, y, cx, cy;
    DWORD style; // bits that must be set
};

// One dialog template: its resource id, caption, size in dialog units, and its controls in
// template order.
struct Page {
    UINT id;
    const char16_t* title;
    short cx, cy;
    std::vector<Item> items;
};

// Only these bits are required, so an edit box that carries more still passes.
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// LBS_SORT makes the list box keep its entries sorted, which the list-page cases rely on when they
// expect items in sorted order.
constexpr DWORD kList =
    LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP;
// CBS_DROPDOWN gives the entry box an editable field, so text can be typed as well as a fixed
// entry chosen.
constexpr DWORD kEntry = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
// CBS_DROPDOWNLIST allows choosing from the list only, with no typing.
constexpr DWORD kRotation = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Add and Del are required to start disabled; the notice fills the static at the top and the list
// sits below the entry box and the buttons.
std::vector<Item> ListPageItems(int listId, short comboWidth, const char16_t* notice) {
    return {
        {-1, u"Static", notice, 2, 7, 157, 18, SS_LEFT},
        {listId, u"ListBox", u"", 2, 40, 136, 106, kList},
        {1022, u"ComboBox", u"", 2, 26, comboWidth, 110, kEntry},
        {1023, u"Button", u"Add", 141, 26, 18, 14, BS_PUSHBUTTON | WS_DISABLED},
        {1024, u"Button", u"Del", 141, 42, 18, 14, BS_PUSHBUTTON | WS_DISABLED},
    };
}

// The && in a title is how a dialog template spells one shown &, so the Fonts label reads Menu&Bar
// Font on screen.
const Page kPages[] = {
    {IDD_PAGE_FONTS,
     u"Fonts",
     202,
     192,
     {
         {-1, u"Static", u"DAdev", 77, 1, 24, 8, SS_LEFT},
         {1004, u"Edit", u"", 65, 11, 23, 12, kEdit},
         {-1, u"Static", u"Menu&&Bar Font", 7, 14, 53, 8, SS_RIGHT},
         {1005, u"Edit", u"", 65, 25, 23, 12, kEdit},
         {-1, u"Static", u"System Font", 7, 28, 53, 8, SS_RIGHT},
         {1006, u"Edit", u"", 65, 39, 23, 12, kEdit},
         {-1, u"Static", u"Hor. Scrollbar", 7, 41, 53, 8, SS_RIGHT},
         {1007, u"Edit", u"", 65, 52, 23, 12, kEdit},
         {-1, u"Static", u"Ver. Scrollbar", 7, 54, 53, 8, SS_RIGHT},
         {1008, u"Edit", u"", 65, 65, 23, 12, kEdit},
         {-1, u"Static", u"Min Scrl Thumb", 7, 68, 53, 8, SS_RIGHT},
         {1009, u"Edit", u"", 130, 11, 22, 12, kEdit},
         {1010, u"Edit", u"", 130, 25, 22, 12, kEdit},
         {1011, u"Edit", u"", 130, 39, 22, 12, kEdit},
         {1012, u"Edit", u"", 130, 52, 22, 12, kEdit},
         {1013, u"Edit", u"", 130, 65, 22, 12, kEdit},
         {-1, u"Static", u"yqVGA", 117, 1, 26, 8, SS_LEFT},
         {1014, u"Edit", u"", 33, 89, 120, 12, kEdit},
         {-1, u"Static", u"Fonts Arrays:", 7, 80, 53, 8, SS_LEFT},
         {-1, u"Static", u"DAdev", 7, 92, 26, 8, SS_LEFT},
         {-1, u"Static", u"yqVGA", 7, 107, 26, 8, SS_LEFT},
         {1015, u"Edit", u"", 33, 104, 120, 12, kEdit},
         {1016, u"Button", u"Default daDEV", 7, 119, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
         {1017, u"Button", u"yq = SE*", 69, 119, 37, 14, BS_PUSHBUTTON | WS_TABSTOP},
         {1002, u"Edit", u"", 106, 119, 19, 14, kEdit},
         {1019, u"msctls_updown32", u"", 126, 119, 11, 14, UDS_ARROWKEYS},
         {1030, u"Button", u"Bold", 89, 12, 27, 10, kCheck},
         {1031, u"Button", u"", 119, 12, 10, 10, kCheck},
         {1032, u"Button", u"Bold", 89, 27, 27, 10, kCheck},
         {1033, u"Button", u"", 119, 27, 10, 10, kCheck},
     }},
    {IDD_PAGE_REGISTRY, u"Registry", 172, 225,
     ListPageItems(1021, 137,
                   u"A branch is a root (HKLM, HKCU, HKCR or HKUS), a backslash and the key's "
                   u"path.")},
    {IDD_PAGE_FILES, u"Files", 172, 225,
     ListPageItems(1033, 136,
                   u"A file entry is the file's full path, such as \\Windows\\claunch.dat.")},
    {IDD_PAGE_MISC,
     u"Misc",
     172,
     225,
     {
         {1025, u"Button", u"My theme/wallpaper is QVGA", 2, 7, 121, 13, kCheck},
         {1028, u"ComboBox", u"", 34, 29, 95, 68, kRotation},
         {1029, u"ComboBox", u"", 34, 46, 95, 54, kRotation},
         {-1, u"Static", u"DAdev", 8, 31, 23, 8, SS_LEFT},
         {-1, u"Static", u"yqVGA", 7, 47, 25, 8, SS_LEFT},
         {-1, u"Button", u"Screen Rotation:", 3, 20, 130, 44, BS_GROUPBOX},
     }},
};

// The fixture provides runInProcess, under which the program is loaded by its device path.
class SettingsResources : public testing_support::DeviceTest {};

TEST_F(SettingsResources, PageTemplatesHoldEveryControlInOrder) {
    runInProcess([] {
        HMODULE module = LoadLibraryW(kProgram);
        ASSERT_TRUE(module);
        for (const Page& page : kPages) {
            SCOPED_TRACE(Narrow(page.title));
            HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(page.id), RT_DIALOG);
            ASSERT_TRUE(info);
            // LockResource gives the template's bytes and SizeofResource bounds the parse; a null
            // result means the bytes did not parse as a template.
            auto parsed = device::DialogTemplate::parse(LockResource(LoadResource(module, info)),
                                                        SizeofResource(module, info));
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->title, page.title);
            EXPECT_EQ(parsed->faceName, u"MS Sans Serif");
            EXPECT_EQ(parsed->pointSize, 8);
            EXPECT_EQ(std::tuple(parsed->cx, parsed->cy), std::tuple(page.cx, page.cy));
            // Of the three window kinds only child and caption may be set: a property-sheet page
            // is a child window, and its caption supplies the tab's text.
            EXPECT_EQ(parsed->style & (WS_CHILD | WS_CAPTION | WS_POPUP), WS_CHILD | WS_CAPTION);
            // ASSERT so that the index loop below never reads past either list.
            ASSERT_EQ(parsed->items.size(), page.items.size());
            for (size_t i = 0; i < page.items.size(); ++i) {
                SCOPED_TRACE(i);
                const auto& got = parsed->items[i];
                const Item& want = page.items[i];
                // Only the low word is compared, so a -1 in the table matches an id stored either
                // as the WORD 0xFFFF or as a full 32-bit -1.
                EXPECT_EQ(got.id & 0xFFFF, UINT(want.id) & 0xFFFF);
                EXPECT_EQ(Lower(got.className), Lower(want.className));
                EXPECT_EQ(got.title, want.title);
                EXPECT_EQ(std::tuple(got.x, got.y, got.cx, got.cy),
                          std::tuple(want.x, want.y, want.cx, want.cy));
                if (Lower(want.className) == u"static") {
                    // The low five bits hold the static's type, so an exact match here makes
                    // SS_LEFT, which is 0, reject a right-aligned static that would still pass the
                    // required-bits check below.
                    EXPECT_EQ(got.style & 0x1F, want.style); // the alignment
                } else if (Lower(want.className) == u"button") {
                    // BS_PUSHBUTTON is 0 as well, so without this check a check box or group box
                    // would pass where a push button is wanted.
                    EXPECT_EQ(got.style & 0x0F, want.style & 0x0F); // the button's kind
                }
                // Every required bit must be present, WS_DISABLED for Add and Del included.
                EXPECT_EQ(got.style & want.style, want.style);
                // Each control must be created visible, although the table never lists WS_VISIBLE.
                EXPECT_TRUE(got.style & WS_VISIBLE);
            }
        }
        FreeLibrary(module);
    });
}

TEST_F(SettingsResources, CommandBarHasOneCancelButtonWithItsPicture) {
    runInProcess([] {
        HMODULE module = LoadLibraryW(kProgram);
        ASSERT_TRUE(module);
        HRSRC bar = FindResourceW(module, MAKEINTRESOURCEW(IDR_SETTINGS_BAR), RT_TOOLBAR);
        ASSERT_TRUE(bar);
        ASSERT_EQ(SizeofResource(module, bar), 10u);
        WORD words[5];
        std::memcpy(words, LockResource(LoadResource(module, bar)), sizeof words);
        // A toolbar resource is a version word, the button width and height, the item count, then
        // one id per item: version 1, 28 by 28, one button.
        EXPECT_EQ(std::vector<WORD>(words, words + 5),
                  (std::vector<WORD>{1, 28, 28, 1, ID_SETTINGS_CANCEL}));

        // A 24-bit 28 x 28 picture: red all round the edge, white where the strokes cross.
        HRSRC bitmap = FindResourceW(module, MAKEINTRESOURCEW(IDR_SETTINGS_BAR), RT_BITMAP);
        ASSERT_TRUE(bitmap);
        auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, bitmap)));
        // A 40-byte BITMAPINFOHEADER followed by 28 rows of 84 bytes; 28 times 3 is already a
        // multiple of four, so the rows carry no padding.
        ASSERT_GE(SizeofResource(module, bitmap), 40u + 28 * 28 * 3);
        std::int32_t width, height;
        WORD bits;
        // Width, height and bit count sit at offsets 4, 8 and 14 of the header; the resource holds
        // no file header in front of it.
        std::memcpy(&width, bytes + 4, 4);
        std::memcpy(&height, bytes + 8, 4);
        std::memcpy(&bits, bytes + 14, 2);
        EXPECT_EQ(std::tuple(width, height, bits), std::tuple(28, 28, WORD(24)));
        auto pixel = [&](int x, int y) { // bottom-up rows, blue green red
            // A positive height stores rows bottom-up, so row y is found at 27 - y; pixel(0, 0)
            // reads from 40 + 27 * 84 = 2308.
            const BYTE* p = bytes + 40 + (27 - y) * 84 + x * 3;
            return std::tuple(p[2], p[1], p[0]);
        };
        // Each i samples all four edges at once, so every corner is checked twice; red means a
        // high red channel with low green and blue, not one exact colour.
        for (int i = 0; i < 28; ++i) {
            for (auto [x, y] :
                 {std::pair(i, 0), std::pair(i, 27), std::pair(0, i), std::pair(27, i)}) {
                auto [r, g, b] = pixel(x, y);
                EXPECT_TRUE(r > 0xC0 && g < 0x40 && b < 0x40) << x << "," << y;
            }
        }
        // The centre, then two points at the same height on either side of it, must be pure white.
        EXPECT_EQ(pixel(13, 13), std::tuple(BYTE(0xFF), BYTE(0xFF), BYTE(0xFF)));
        EXPECT_EQ(pixel(8, 8), std::tuple(BYTE(0xFF), BYTE(0xFF), BYTE(0xFF)));
        EXPECT_EQ(pixel(19, 8), std::tuple(BYTE(0xFF), BYTE(0xFF), BYTE(0xFF)));

        WCHAR text[32] = {};
        // LoadStringW returns the count of characters copied without the terminator, so 6 means
        // the whole word came back; the string shares the button's id.
        EXPECT_EQ(LoadStringW(module, ID_SETTINGS_CANCEL, text, 32), 6);
        EXPECT_EQ(std::u16string(text), u"Cancel");
        FreeLibrary(module);
    });
}

} // namespace
} // namespace settings_test
