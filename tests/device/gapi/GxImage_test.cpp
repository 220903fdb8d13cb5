// gx.dll's image in a process, in every layout: the words where a library looking for the
// display record and the SHFullScreen slot would find them, by the rules such a library follows
// (1024 words from GXOpenDisplay's entry; a candidate below 2 GiB, 4-byte aligned, 20 readable
// and writable bytes holding 480, 320, 240 at offsets 8, 16, 12; then 1024 words from the
// record's 1 KiB boundary for SHFullScreen's address; unreadable words skipped).

#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "device/core/DeviceOptions.h"
#include "device/gapi/GxRuntime.h"
#include "platform/win32.h"
#include "tests/support/DeviceTest.h"

namespace {

using device::GxLayout;

// The export name this test looks up in gx.dll; the image's openDisplayEntry must equal the
// address this lookup returns, and scan starts there.
constexpr const char16_t* kOpenDisplay = u"?GXOpenDisplay@@YAHPAUHWND__@@K@Z";

// Reads one 32-bit word through the device address; callers probe with readable first wherever the
// word might be unmapped.
std::uint32_t wordAt(DEVADDR address) {
    return *DevicePtr<std::uint32_t>(address);
}

// Probing with IsBadReadPtr lets scan skip unmapped words instead of faulting on them.
bool readable(DEVADDR address, UINT_PTR size) {
    return !IsBadReadPtr(DevicePtr<void>(address), size);
}

// Probing with IsBadWritePtr separates a read-only decoy record or slot from a writable one.
bool writable(DEVADDR address, UINT_PTR size) {
    return !IsBadWritePtr(DevicePtr<void>(address), size);
}

// Found holds the scan's result; a field left at 0 means that part was not found.
struct Found {
    DEVADDR record = 0;
    DEVADDR slot = 0;
};

// Example: with entry 0x10000, words 0x10000 to 0x10FFC are read, so a literal at word 1023
// (0x10FFC) is seen and one at word 1024 (0x11000) is not. With a record at 0x20468, the slot
// window starts at 0x20400 and ends before 0x21400.
Found scan(DEVADDR entry, DEVADDR shFullScreen) {
    Found found;
    // The bound entry + 4096 is exclusive, so exactly 1024 words are visited.
    for (DEVADDR w = entry; w < entry + 4096; w += 4) {
        if (!readable(w, 4))
            continue;
        DEVADDR candidate = wordAt(w);
        // The mask rejects a candidate at or above 2 GiB (bit 31) or not 4-byte aligned (low two
        // bits); 0x80001000 and 0x00001002 are both skipped.
        if (candidate & 0x80000003u)
            continue;
        // Both probes cover all 20 bytes, so a record whose tail runs into an unmapped or
        // read-only page is rejected.
        if (!readable(candidate, 20) || !writable(candidate, 20))
            continue;
        // The first candidate that passes wins and ends the loop, so any later record or literal
        // is never looked at.
        if (wordAt(candidate + 8) == 480 && wordAt(candidate + 16) == 320 &&
            wordAt(candidate + 12) == 240) {
            found.record = candidate;
            break;
        }
    }
    // Without a record there is no window to search, and a zero SHFullScreen address would match
    // empty words.
    if (!found.record || !shFullScreen)
        return found;
    // Rounds down to the 1 KiB boundary, so a slot just below the record is still in the window.
    DEVADDR start = found.record & ~0x3FFu;
    for (DEVADDR w = start; w < start + 4096; w += 4) {
        // The slot is matched by value against SHFullScreen's address; unreadable words are passed
        // over rather than ending the search.
        if (readable(w, 4) && wordAt(w) == shFullScreen) {
            found.slot = w;
            break;
        }
    }
    return found;
}

// Whether some word in [from, to) is unreadable.
bool holeBetween(DEVADDR from, DEVADDR to) {
    // Steps by 4 from from, so from is expected to be word-aligned; an empty range gives false.
    for (DEVADDR w = from; w < to; w += 4) {
        if (!readable(w, 4))
            return true;
    }
    return false;
}

// Separate enums for record and slot keep the table's expectations readable by name.
enum class Record { Found, NotFound };
enum class Slot { Found, NotFound };

// decoys is the number of entries image->decoys must hold for this layout.
struct LayoutCase {
    const char* name;
    GxLayout layout;
    Record record;
    Slot slot;
    std::size_t decoys;
};

// LiteralAtWord1024 puts the literal one word past the scan window, so nothing is found.
// SlotPastWindow puts the slot one word past its window. NoOpenDisplayExport leaves no entry, so
// no scan runs.
const LayoutCase kLayouts[] = {
    {"Standard", GxLayout::Standard, Record::Found, Slot::Found, 0},
    {"LiteralAtWord1023", GxLayout::LiteralAtWord1023, Record::Found, Slot::Found, 0},
    {"LiteralAtWord1024", GxLayout::LiteralAtWord1024, Record::NotFound, Slot::NotFound, 0},
    {"UnmappedPageInScan", GxLayout::UnmappedPageInScan, Record::Found, Slot::Found, 0},
    {"DecoyKernelBit", GxLayout::DecoyKernelBit, Record::Found, Slot::Found, 1},
    {"DecoyUnaligned", GxLayout::DecoyUnaligned, Record::Found, Slot::Found, 1},
    {"DecoyUnmapped", GxLayout::DecoyUnmapped, Record::Found, Slot::Found, 1},
    {"DecoyReadOnlyRecord", GxLayout::DecoyReadOnlyRecord, Record::Found, Slot::Found, 1},
    {"DecoyStraddling", GxLayout::DecoyStraddling, Record::Found, Slot::Found, 1},
    {"TwoRecords", GxLayout::TwoRecords, Record::Found, Slot::Found, 0},
    {"NoSlot", GxLayout::NoSlot, Record::Found, Slot::NotFound, 0},
    {"ReadOnlySlot", GxLayout::ReadOnlySlot, Record::Found, Slot::Found, 0},
    {"SlotBelowRecord", GxLayout::SlotBelowRecord, Record::Found, Slot::Found, 0},
    {"SlotPastWindow", GxLayout::SlotPastWindow, Record::Found, Slot::NotFound, 0},
    {"UnreadablePageInSlotWindow", GxLayout::UnreadablePageInSlotWindow, Record::Found, Slot::Found,
     0},
    {"NoOpenDisplayExport", GxLayout::NoOpenDisplayExport, Record::NotFound, Slot::NotFound, 0},
};

// Each instance boots its device with the layout from its LayoutCase, injected through the fault
// options.
class GxImageTest : public testing_support::DeviceTest,
                    public ::testing::WithParamInterface<LayoutCase> {
protected:
    // The shell is turned off, and gxLayout makes gx.dll's image follow this case's arrangement.
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options;
        options.shell = false;
        options.faults.gxLayout = GetParam().layout;
        return options;
    }
};

// Checks both the image's own addresses and what a rule-following scan of that image finds, then
// checks that the image disappears on FreeLibrary.
TEST_P(GxImageTest, WordsStandWhereTheLayoutPutsThem) {
    const LayoutCase c = GetParam();
    runInProcess([&] {
        // No image may exist for the process before gx.dll is loaded.
        const DWORD pid = GetCurrentProcessId();
        EXPECT_FALSE(dev().gapi().imageOf(pid));
        // aygshell is loaded first so the real SHFullScreen address exists to compare the slot
        // against.
        HMODULE shell = LoadLibraryW(u"aygshell.dll");
        ASSERT_TRUE(shell);
        const FARPROC shFullScreen = GetProcAddressW(shell, u"SHFullScreen");
        ASSERT_NE(shFullScreen, 0u);
        HMODULE gx = LoadLibraryW(u"gx.dll");
        ASSERT_TRUE(gx);
        auto image = dev().gapi().imageOf(pid);
        ASSERT_TRUE(image);

        // The record and the frame it starts with.
        ASSERT_TRUE(writable(image->record, 20));
        // Record words: frame buffer address at +4, then 480, 240 and 320 at +8, +12 and +16.
        EXPECT_EQ(wordAt(image->record + 4), image->frameBuffer);
        EXPECT_EQ(wordAt(image->record + 8), 480u);
        EXPECT_EQ(wordAt(image->record + 12), 240u);
        EXPECT_EQ(wordAt(image->record + 16), 320u);
        // 240 * 320 * 2 = 153600 bytes: one 16-bit pixel for each of the 240 by 320 positions.
        EXPECT_TRUE(writable(image->frameBuffer, 240 * 320 * 2));

        // Every export at a multiple of 4; GXOpenDisplay where the image says.
        const FARPROC openDisplay = GetProcAddressW(gx, kOpenDisplay);
        EXPECT_EQ(openDisplay, image->openDisplayEntry);
        for (const char16_t* name :
             {u"?GXCloseDisplay@@YAHXZ", u"?GXBeginDraw@@YAPAXXZ", u"?GXEndDraw@@YAHXZ",
              u"?GXGetDisplayProperties@@YA?AUGXDisplayProperties@@XZ", u"?GXOpenInput@@YAHXZ",
              u"?GXCloseInput@@YAHXZ", u"?GXGetDefaultKeys@@YA?AUGXKeyList@@H@Z",
              u"?GXSuspend@@YAHXZ", u"?GXResume@@YAHXZ"}) {
            FARPROC address = GetProcAddressW(gx, name);
            EXPECT_NE(address, 0u);
            // Every listed export must exist and be 4-byte aligned.
            EXPECT_EQ(address % 4, 0u);
        }
        // Guarded because NoOpenDisplayExport leaves openDisplayEntry at 0.
        if (image->openDisplayEntry) {
            EXPECT_EQ(image->openDisplayEntry % 4, 0u);
            EXPECT_TRUE(readable(image->openDisplayEntry, 4));
            EXPECT_FALSE(writable(image->openDisplayEntry, 4)) << "code is read-only";
        }
        if (image->literal) {
            EXPECT_EQ(image->literal % 4, 0u);
            // The difference is unsigned, so a literal below the entry wraps to a huge value and
            // fails; passing means it lies in the entry's 1024-word window.
            EXPECT_LT(image->literal - image->openDisplayEntry, 4096u);
            EXPECT_EQ(wordAt(image->literal), image->record);
        }
        if (image->slot) {
            EXPECT_EQ(wordAt(image->slot), shFullScreen);
        }

        // What a scan by the rules finds.
        Found found =
            image->openDisplayEntry ? scan(image->openDisplayEntry, shFullScreen) : Found{};
        // A findable record must be exactly image->record, and the literal pointing to it must
        // exist. Otherwise both must be 0.
        if (c.record == Record::Found) {
            EXPECT_EQ(found.record, image->record);
            EXPECT_NE(image->literal, 0u);
        } else {
            EXPECT_EQ(found.record, 0u);
            EXPECT_EQ(image->literal, 0u);
        }
        // The scan must find image->slot only when the case says so; for SlotPastWindow the image
        // has a slot but the scan finds 0.
        EXPECT_EQ(found.slot, c.slot == Slot::Found ? image->slot : 0u);

        // Each decoy lies between the entry and the literal, so the scan meets it first and must
        // reject it.
        ASSERT_EQ(image->decoys.size(), c.decoys);
        for (DEVADDR decoy : image->decoys) {
            EXPECT_GT(decoy, image->openDisplayEntry);
            EXPECT_LT(decoy, image->literal) << "a decoy stands before the literal";
        }

        // What sets each layout apart.
        switch (c.layout) {
        case GxLayout::LiteralAtWord1023:
            // 1023 * 4 = 4092 bytes: the last word inside the scan window.
            EXPECT_EQ(image->literal, image->openDisplayEntry + 1023 * 4);
            break;
        case GxLayout::LiteralAtWord1024:
            // The record's address stands at entry + 4096, the first word outside the window.
            EXPECT_EQ(wordAt(image->openDisplayEntry + 1024 * 4), image->record);
            break;
        case GxLayout::UnmappedPageInScan:
            // An unreadable word before the literal proves the scan skips holes instead of
            // stopping at them.
            EXPECT_TRUE(holeBetween(image->openDisplayEntry, image->literal));
            break;
        case GxLayout::DecoyKernelBit:
            // The decoy word has bit 31 set, so the 2 GiB rule alone rejects it.
            EXPECT_NE(wordAt(image->decoys[0]) & 0x80000000u, 0u);
            break;
        case GxLayout::DecoyUnaligned: {
            // The unaligned target holds the right values and is writable, so only the alignment
            // rule rejects it; memcpy reads it without an unaligned word access.
            DEVADDR target = wordAt(image->decoys[0]);
            EXPECT_NE(target % 4, 0u);
            EXPECT_TRUE(writable(target, 20));
            std::uint32_t words[5];
            std::memcpy(words, DevicePtr<void>(target), sizeof words);
            EXPECT_EQ(words[2], 480u);
            EXPECT_EQ(words[3], 240u);
            EXPECT_EQ(words[4], 320u);
            break;
        }
        case GxLayout::DecoyUnmapped:
            // The decoy points at unmapped memory, so only the readability probe rejects it.
            EXPECT_FALSE(readable(wordAt(image->decoys[0]), 4));
            break;
        case GxLayout::DecoyReadOnlyRecord: {
            // The target has the right values and is readable, so only the write probe rejects it.
            DEVADDR target = wordAt(image->decoys[0]);
            EXPECT_TRUE(readable(target, 20));
            EXPECT_FALSE(writable(target, 20));
            EXPECT_EQ(wordAt(target + 8), 480u);
            EXPECT_EQ(wordAt(target + 12), 240u);
            EXPECT_EQ(wordAt(target + 16), 320u);
            break;
        }
        case GxLayout::DecoyStraddling: {
            // The first 12 bytes are writable but not all 20, so the record runs off the end of
            // its mapping; only the full 20-byte probe catches it.
            DEVADDR target = wordAt(image->decoys[0]);
            EXPECT_TRUE(writable(target, 12));
            EXPECT_FALSE(writable(target, 20));
            EXPECT_EQ(wordAt(target + 8), 480u);
            break;
        }
        case GxLayout::TwoRecords:
            // A second valid record exists besides the first; the scan must still return
            // image->record.
            ASSERT_NE(image->secondRecord, 0u);
            EXPECT_NE(image->secondRecord, image->record);
            EXPECT_TRUE(writable(image->secondRecord, 20));
            EXPECT_EQ(wordAt(image->secondRecord + 8), 480u);
            break;
        case GxLayout::NoSlot:
            EXPECT_EQ(image->slot, 0u);
            break;
        case GxLayout::ReadOnlySlot:
            EXPECT_FALSE(writable(image->slot, 4));
            break;
        case GxLayout::SlotBelowRecord:
            // The slot lies between the 1 KiB boundary and the record, so it is reachable only
            // because the window starts at the boundary.
            EXPECT_GE(image->slot, image->record & ~0x3FFu);
            EXPECT_LT(image->slot, image->record);
            break;
        case GxLayout::SlotPastWindow:
            // The slot sits exactly at start + 4096, one word past the window.
            EXPECT_EQ(image->slot, (image->record & ~0x3FFu) + 4096);
            break;
        case GxLayout::UnreadablePageInSlotWindow:
            // An unreadable word before the slot proves the slot scan skips holes too.
            EXPECT_TRUE(holeBetween(image->record & ~0x3FFu, image->slot));
            break;
        case GxLayout::NoOpenDisplayExport:
            EXPECT_EQ(openDisplay, 0u);
            break;
        case GxLayout::Standard:
            break;
        }

        // The image goes with the last reference.
        const DEVADDR record = image->record;
        EXPECT_TRUE(FreeLibrary(gx));
        // FreeLibrary drops the last reference, so both the image entry and its record mapping
        // must be gone.
        EXPECT_FALSE(dev().gapi().imageOf(pid));
        EXPECT_FALSE(readable(record, 4));
        FreeLibrary(shell);
    });
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Layouts, GxImageTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

using GxImagePerProcessTest = testing_support::BareDeviceTest;

// The inner runInProcess is a second process: its image must differ in the record, the frame
// buffer and the entry.
TEST_F(GxImagePerProcessTest, EachProcessHasItsOwnImageUntilItEnds) {
    std::uint32_t firstPid = 0;
    std::optional<device::GxImageAddresses> first;
    runInProcess([&] {
        firstPid = GetCurrentProcessId();
        ASSERT_TRUE(LoadLibraryW(u"gx.dll"));
        first = dev().gapi().imageOf(firstPid);
        ASSERT_TRUE(first);
        // This nested process loads its own gx.dll while the first still holds its own.
        runInProcess([&] {
            ASSERT_TRUE(LoadLibraryW(u"gx.dll"));
            auto second = dev().gapi().imageOf(GetCurrentProcessId());
            ASSERT_TRUE(second);
            EXPECT_NE(second->record, first->record);
            EXPECT_NE(second->frameBuffer, first->frameBuffer);
            EXPECT_NE(second->openDisplayEntry, first->openDisplayEntry);
        });
        // A second load in the same process is the same instance.
        ASSERT_TRUE(LoadLibraryW(u"gx.dll"));
        // A second LoadLibrary in the same process must keep the same record.
        EXPECT_EQ(dev().gapi().imageOf(firstPid)->record, first->record);
    });
    // first is kept outside the process so its record can be probed after the process has ended.
    EXPECT_FALSE(dev().gapi().imageOf(firstPid)) << "the process ended without FreeLibrary";
    EXPECT_FALSE(readable(first->record, 4));
}

} // namespace
