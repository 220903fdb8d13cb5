/*
 * Checks the module readers against real and hand-made files. Most tests take the .rsrc section
 * out of an ELF module with ElfImage, parse it with ResourceImage, and then look up entries by id
 * or by name, read string table entries and test the hi-res flag. Hand-built byte images, and
 * spoiled copies of a good image or module, check that each parser refuses input whose sizes or
 * offsets do not add up.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "device/loader/ElfImage.h"
#include "device/loader/ResourceImage.h"
#include "tests/device/loader/ModuleFiles.h"

using device::ElfImage;
using device::ResourceImage;
using device::ResourceName;

namespace {

// Runs the three parsing steps a module goes through and throws at the first that fails. The test
// then stops with a message naming that step instead of dereferencing an empty result.
ResourceImage resourcesOf(const std::vector<std::uint8_t>& file) {
    auto elf = ElfImage::parse(file);
    if (!elf)
        throw std::runtime_error("not a module");
    auto section = elf->section(".rsrc");
    if (!section)
        throw std::runtime_error("no resources");
    auto image = ResourceImage::parse(*section);
    if (!image)
        throw std::runtime_error("bad resources");
    return *image;
}

// Copies the bytes into a std::string so EXPECT_EQ can compare and print them; the range
// constructor keeps zero bytes at which a C string would end.
std::string text(std::span<const std::uint8_t> data) {
    return {data.begin(), data.end()};
}

// One lookup and the bytes it should yield; names and types come from fromId or fromString, so
// both ways of naming can be mixed in one lookup.
struct Lookup {
    ResourceName name;
    ResourceName type;
    std::string data; // empty: not found
};

TEST(ResourceImage, FindsResourcesByIdAndByNameIgnoringCase) {
    auto image = resourcesOf(loader_test::moduleBytes("resources.dll"));
    auto id = ResourceName::fromId;
    auto str = ResourceName::fromString;
    // The explicit lengths keep the embedded zero bytes, which a plain literal would cut off at
    // the first one; the first two rows show that the string "#7" finds the same entry as id 7.
    const Lookup cases[] = {
        {id(7), id(10), std::string("\1\0\2\0\3\0", 6)},
        {str(u"#7"), str(u"#10"), std::string("\1\0\2\0\3\0", 6)},
        {str(u"named"), id(10), "abc"},
        {str(u"NAMED"), id(10), "abc"},
        {id(100), str(u"custom"), std::string("\5\0", 2)},
        {str(u"Both"), str(u"CUSTOM"), std::string("\6\0\7\0", 4)},
        {id(8), id(10), ""},                 // no such name
        {id(7), id(2), ""},                  // no such type
        {str(u"#07x"), id(10), ""},          // not a number: a name nobody has
        {str(u"7"), id(10), ""},             // a name, not an id
        {str(u"Named"), str(u"RCDATA"), ""}, // RCDATA is a numbered type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        auto index = image.find(c.name, c.type);
        if (c.data.empty()) {
            EXPECT_FALSE(index);
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the index.
            ASSERT_TRUE(index);
            EXPECT_EQ(text(image.data(*index)), c.data);
        }
    }
}

// Going by the notes below, string n lives in block n / 16 + 1: 17 gives block 2, 0x20 gives block
// 3, and 0xFFFFFFFF gives 0x10000000, which no 16-bit block number can hold.
TEST(ResourceImage, StringTablesByBlock) {
    auto image = resourcesOf(loader_test::moduleBytes("resources.dll"));
    EXPECT_EQ(image.string(1), u"One");
    EXPECT_EQ(image.string(2), u"A longer string");
    EXPECT_EQ(image.string(3), u"");           // present, empty
    EXPECT_EQ(image.string(17), u"Seventeen"); // second block
    EXPECT_EQ(image.string(4), u"");           // a gap in a present block reads as empty
    EXPECT_FALSE(image.string(0x20));          // block 3 does not exist
    EXPECT_FALSE(image.string(0xFFFFFFFF));    // a block number past 16 bits
}

// hires.exe carries the resource and resources.dll does not; lowres.exe is only checked for a
// missing .rsrc section, because resourcesOf would throw for it.
TEST(ResourceImage, HiResAwareIsTheCeuxResource) {
    EXPECT_TRUE(resourcesOf(loader_test::moduleBytes("hires.exe")).isHiResAware());
    EXPECT_FALSE(resourcesOf(loader_test::moduleBytes("resources.dll")).isHiResAware());
    // A module without resources has no .rsrc section at all.
    auto lowres = loader_test::moduleBytes("lowres.exe");
    auto elf = ElfImage::parse(lowres);
    ASSERT_TRUE(elf);
    EXPECT_FALSE(elf->section(".rsrc"));
}

// A small valid image: windres's empty leading record, then RCDATA 1 with three data bytes.
std::vector<std::uint8_t> smallImage() {
    std::vector<std::uint8_t> b(32, 0);
    // The leading record, in the layout the spoilers below use at offsets 32 and 36, gives zero
    // data bytes and a 32-byte header, so the real record starts at byte 32.
    std::uint32_t header[] = {0, 32};
    std::memcpy(b.data(), header, 8);
    b[8] = b[9] = b[12] = b[13] = 0xFF; // type 0xFFFF 0, name 0xFFFF 0
    const std::uint8_t record[] = {3,    0,    0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 10,   0,
                                   0xFF, 0xFF, 1, 0, 0,  0, 0, 0, 0x30, 0x10, 0x09, 0x04,
                                   0,    0,    0, 0, 0,  0, 0, 0, 'x',  'y',  'z',  0};
    b.insert(b.end(), std::begin(record), std::end(record));
    return b;
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

TEST(ResourceImage, RejectsMalformedImages) {
    ASSERT_TRUE(ResourceImage::parse(smallImage()));
    EXPECT_EQ(text(ResourceImage::parse(smallImage())->data(0)), "xyz");
    // An empty section parses as an image with no resources rather than as an error.
    EXPECT_TRUE(ResourceImage::parse({})); // no resources at all

    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"data cut short", [](auto& b) { b.resize(b.size() - 2); }},
        {"a stray tail",
         [](auto& b) {
             b.insert(b.end(), {1, 2, 3});
         }},
        {"data size past the end", [](auto& b) { put32(b, 32, 0xFFFFFFF0); }},
        {"header size past the end", [](auto& b) { put32(b, 36, 0x7FFFFFFC); }},
        {"header too small", [](auto& b) { put32(b, 36, 8); }},
        {"header not aligned", [](auto& b) { put32(b, 36, 30); }},
        {"unterminated name",
         [](auto& b) {
             // A string name that runs through the whole header.
             for (std::size_t i = 44; i < 64; ++i)
                 b[i] = 'A';
         }},
        {"string type without room for the name",
         [](auto& b) {
             // Fills the type with "T" characters whose only terminator is the zero at bytes 60
             // and 61, the header's last two bytes, so no name can follow.
             for (std::size_t i = 40; i < 60; i += 2)
                 b[i] = 'T', b[i + 1] = 0;
             b[60] = b[61] = 0;
         }},
    };
    // Each case spoils a fresh copy, so no spoil carries over to the next case.
    for (const auto& c : cases) {
        auto bytes = smallImage();
        c.spoil(bytes);
        EXPECT_FALSE(ResourceImage::parse(bytes)) << c.what;
    }
}

TEST(ElfImage, RejectsFilesThatAreNotModulesOrLie) {
    auto good = loader_test::moduleBytes("resources.dll");
    ASSERT_TRUE(ElfImage::parse(good));

    // The ELF64 section header table offset, read from byte 40 of the unspoiled file.
    auto sectionTable = [&] {
        std::uint64_t v;
        std::memcpy(&v, good.data() + 40, 8);
        return v;
    }();
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"text",
         [](auto& b) {
             b.assign({'M', 'Z', 0, 0});
         }},
        {"32-bit class", [](auto& b) { b[4] = 1; }},
        {"an executable, not a shared object", [](auto& b) { b[16] = 2; }},
        {"cut before its section headers", [&](auto& b) { b.resize(sectionTable + 10); }},
        {"section table past the end",
         [](auto& b) {
             std::uint64_t far = 0xFFFFFFFFFFFFFF00ull;
             std::memcpy(b.data() + 40, &far, 8);
         }},
        {"a section past the end",
         [&](auto& b) {
             // The size of section 1 grows far beyond the file.
             std::uint64_t huge = 0x7FFFFFFFFFFFull;
             std::uint16_t entry;
             std::memcpy(&entry, b.data() + 58, 2);
             // Section 1 starts one header entry size into the table; that size is the 16-bit
             // field at byte 58. The section's 64-bit size field lies 32 bytes into its entry.
             std::memcpy(b.data() + sectionTable + entry + 32, &huge, 8);
         }},
        {"names index out of range", [](auto& b) { b[62] = 0xFF, b[63] = 0xFF; }},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.spoil(bytes);
        EXPECT_FALSE(ElfImage::parse(bytes)) << c.what;
    }
}

} // namespace
