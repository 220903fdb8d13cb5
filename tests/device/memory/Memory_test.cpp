// The device address space: regions, IsBad*Ptr, code addresses.

#include "device/display/Display.h"
#include "device/kernel/Kernel.h"
#include "device/memory/Memory.h"
#include "platform/kernel.h"
#include "platform/memory.h"
#include "tests/support/DeviceTest.h"

namespace {

using device::Memory;
using device::Protection;
using testing_support::DeviceTest;

// Fixture that reaches the memory of the device DeviceTest sets up.
class MemoryTest : public DeviceTest {
protected:
    Memory& memory() { return dev().memory(); }
};

TEST_F(MemoryTest, RegionsAnswerIsBadPtr) {
    DEVADDR rw = memory().allocate(8192, Protection::ReadWrite);
    DEVADDR ro = memory().allocate(100, Protection::Read); // right after rw
    ASSERT_NE(rw, 0u);
    ASSERT_NE(ro, 0u);
    EXPECT_GE(rw, Memory::kAllocBase);
    // Allocations start on page boundaries, so the 100-byte region still owns a whole page.
    EXPECT_EQ(ro % Memory::kPageSize, 0u);
    ASSERT_TRUE(memory().commit(0x03FE2000, 0x1000, Protection::ReadWrite));
    int local = 0;

    struct Case {
        const char* name;
        const void* p;
        UINT_PTR size;
        BOOL badRead, badWrite;
    };
    // The checks go by page. ro + 4000 for 96 bytes ends at ro + 4096 and reads fine, while ro +
    // 4094 for 4 bytes reaches ro + 4098, past the page given to the 100-byte region. 0xFFFFFFFC
    // plus 8 runs off the 32-bit space.
    const Case cases[] = {
        {"inside a read-write region", DevicePtr<void>(rw + 100), 4, FALSE, FALSE},
        {"the whole region", DevicePtr<void>(rw), 8192, FALSE, FALSE},
        {"into the adjacent read-only region", DevicePtr<void>(rw + 8190), 4, FALSE, TRUE},
        {"read-only region", DevicePtr<void>(ro), 4, FALSE, TRUE},
        {"the rest of a read-only page", DevicePtr<void>(ro + 4000), 96, FALSE, TRUE},
        {"past the last region", DevicePtr<void>(ro + 4094), 4, TRUE, TRUE},
        {"a fixed-address region", DevicePtr<void>(0x03FE2000), 16, FALSE, FALSE},
        {"device address 0", DevicePtr<void>(0), 4, TRUE, TRUE},
        {"an address nothing committed", DevicePtr<void>(0x20000000), 4, TRUE, TRUE},
        {"kernel space", DevicePtr<void>(0x80001000), 4, TRUE, TRUE},
        {"the very end of the space", DevicePtr<void>(0xFFFFFFFC), 8, TRUE, TRUE},
        {"zero bytes anywhere", DevicePtr<void>(0x20000000), 0, FALSE, FALSE},
        {"host memory outside the device", &local, 4, FALSE, FALSE},
        {"the host's null pointer", nullptr, 4, TRUE, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsBadReadPtr(c.p, c.size), c.badRead);
        // IsBadWritePtr takes a non-const pointer, so the cast only matches its signature.
        EXPECT_EQ(IsBadWritePtr(const_cast<void*>(c.p), c.size), c.badWrite);
    }

    // Real loads and stores through device addresses.
    *DevicePtr<DWORD>(rw + 16) = 0xCAFEBABE;
    EXPECT_EQ(*DevicePtr<DWORD>(rw + 16), 0xCAFEBABEu);
    // PocketDeviceAddressOf maps a host pointer back to its device address and gives 0 for memory
    // outside the device.
    EXPECT_EQ(PocketDeviceAddressOf(DevicePtr<DWORD>(rw + 16)), rw + 16);
    EXPECT_EQ(PocketDeviceAddressOf(&local), 0u);
    EXPECT_EQ(*DevicePtr<DWORD>(ro), 0u) << "fresh memory reads as zeros";
}

TEST_F(MemoryTest, AdjacentRegionsAndGuardedSubPages) {
    // Three regions laid end to end. The 5000-byte one takes two pages, base to base + 0x2000; the
    // next runs to base + 0x3000; the 1-byte one runs to base + 0x4000.
    DEVADDR base = memory().allocateAdjacent(
        {{5000, Protection::Read}, {4096, Protection::ReadWrite}, {1, Protection::Read}});
    ASSERT_NE(base, 0u);
    // The guarded cases below span base + 0x2400 to base + 0x2800, so a guard covers 0x400 bytes
    // here; base + 0x2500 lies 0x100 into such a sub-page and is refused.
    ASSERT_TRUE(memory().guard(base + 0x2400, Memory::kSubPageSize));
    EXPECT_FALSE(memory().guard(base + 0x2500, Memory::kSubPageSize)) << "not on a sub-page";
    EXPECT_FALSE(memory().guard(base + 0x2400, Memory::kSubPageSize)) << "guarded already";
    EXPECT_FALSE(memory().guard(base + 0x5000, Memory::kSubPageSize)) << "nothing committed";

    struct Case {
        const char* name;
        DEVADDR address;
        UINT_PTR size;
        BOOL badRead, badWrite;
    };
    const Case cases[] = {
        {"first region, two pages", base, 0x2000, FALSE, TRUE},
        {"second region right after it", base + 0x2000, 0x400, FALSE, FALSE},
        {"across the two", base + 0x1FFC, 8, FALSE, TRUE},
        {"a guarded sub-page", base + 0x2400, 4, TRUE, TRUE},
        {"its last word", base + 0x27FC, 4, TRUE, TRUE},
        {"a range ending in it", base + 0x23FC, 8, TRUE, TRUE},
        {"right after it", base + 0x2800, 0x800, FALSE, FALSE},
        {"third region", base + 0x3000, 0x1000, FALSE, TRUE},
        {"past the third", base + 0x4000, 4, TRUE, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsBadReadPtr(DevicePtr<void>(c.address), c.size), c.badRead);
        EXPECT_EQ(IsBadWritePtr(DevicePtr<void>(c.address), c.size), c.badWrite);
    }
    // The guard goes with its region; committed there again, the memory is whole.
    ASSERT_TRUE(memory().release(base + 0x2000));
    ASSERT_TRUE(memory().commit(base + 0x2000, 0x1000, Protection::ReadWrite));
    EXPECT_FALSE(IsBadReadPtr(DevicePtr<void>(base + 0x2400), 4));
    // An empty list and a zero-sized region both yield 0.
    EXPECT_EQ(memory().allocateAdjacent({}), 0u);
    EXPECT_EQ(memory().allocateAdjacent({{0, Protection::Read}}), 0u);
}

TEST_F(MemoryTest, CommitRefusesOverlapsAndForbiddenAddresses) {
    ASSERT_TRUE(memory().commit(0x04000000, 0x2000, Protection::ReadWrite));
    struct Case {
        const char* name;
        DEVADDR address;
        std::uint32_t size;
    };
    // 0x03FFF000 plus 0x2000 ends at 0x04001000, inside the committed 0x04000000 region;
    // 0x7FFFF000 plus 0x2000 ends at 0x80001000, past the start of kernel space.
    const Case refused[] = {
        {"overlapping", 0x04001000, 0x1000},
        {"reaching into it", 0x03FFF000, 0x2000},
        {"address 0", 0, 0x1000},
        {"not page-aligned", 0x05000010, 0x1000},
        {"kernel space", 0x80000000, 0x1000},
        {"crossing into kernel space", 0x7FFFF000, 0x2000},
        {"the code region", Memory::kCodeBase + 0x100000, 0x1000},
        {"empty", 0x06000000, 0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(memory().commit(c.address, c.size, Protection::ReadWrite));
    }
    EXPECT_TRUE(memory().commit(0x04002000, 0x1000, Protection::Read)) << "adjacent is fine";
    // 0x04001FFE for 4 bytes covers the last two bytes of the first region and the first two bytes
    // of the second.
    EXPECT_FALSE(IsBadReadPtr(DevicePtr<void>(0x04001FFE), 4)) << "across adjacent regions";
    EXPECT_TRUE(IsBadWritePtr(DevicePtr<void>(0x04001FFE), 4)) << "the second is read-only";

    // protect is called with the region's start address; after it, the write across both regions
    // passes.
    EXPECT_TRUE(memory().protect(0x04002000, Protection::ReadWrite));
    EXPECT_FALSE(IsBadWritePtr(DevicePtr<void>(0x04001FFE), 4));
    // Release by base address frees the whole 0x2000-byte region, so its first byte reads as bad.
    EXPECT_TRUE(memory().release(0x04000000));
    EXPECT_TRUE(IsBadReadPtr(DevicePtr<void>(0x04000000), 1));
    EXPECT_TRUE(memory().commit(0x04000000, 0x1000, Protection::Read));
    EXPECT_EQ(*DevicePtr<BYTE>(0x04000000), 0) << "released memory comes back zeroed";
}

TEST_F(MemoryTest, SoftResetAndRebootDropRegionsButKeepCodeAddresses) {
    DEVADDR region = memory().allocate(4096, Protection::ReadWrite);
    FARPROC code = CodeAddressOf(&GetTickCount);
    {
        // As the device's own reset does: the painter, drawing the shell into the frame buffer
        // at idle points, must not see the frame buffer's region go away under it.
        auto scanOut = dev().display().holdScanOut();
        // reset drops every region the test made, while code addresses stay fixed, as the checks
        // after the block show.
        memory().reset();
    }
    EXPECT_TRUE(IsBadReadPtr(DevicePtr<void>(region), 1));
    EXPECT_EQ(CodeAddressOf(&GetTickCount), code);
    EXPECT_FALSE(IsBadReadPtr(DevicePtr<void>(code), 4));
}

// Two host functions whose code addresses must differ in the tests below.
int add(int a, int b) {
    return a + b;
}
int twice(int a) {
    return 2 * a;
}

TEST_F(MemoryTest, CodeAddressesAreStableAndCallable) {
    FARPROC a1 = CodeAddressOf(&add);
    FARPROC a2 = CodeAddressOf(&add);
    FARPROC t = CodeAddressOf(&twice);
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, t);
    // The mask keeps the low two bits and the top bit: zero means the address is 4-byte aligned
    // and below 0x80000000.
    EXPECT_EQ(a1 & 0x80000003u, 0u) << "aligned, below kernel space";
    EXPECT_FALSE(IsBadReadPtr(DevicePtr<void>(a1), 4));
    EXPECT_TRUE(IsBadWritePtr(DevicePtr<void>(a1), 4)) << "code is read-only";
    // CallProc calls the host function bound to the device address with the given arguments: 2 + 3
    // here and 2 * 21 below.
    EXPECT_EQ(CallProc<int(int, int)>(a1, 2, 3), 5);
    EXPECT_EQ(CallProc<int(int)>(t, 21), 42);

    // A module binds its export to an address inside its own image.
    DEVADDR image = memory().allocate(4096, Protection::Read);
    // bindCode places a host function at an address inside a region. A second bind at the same
    // address is refused, and so is one at 0x30000000, outside any region the test made.
    EXPECT_TRUE(memory().bindCode(image + 64, reinterpret_cast<Memory::CodeFn>(&twice)));
    EXPECT_FALSE(memory().bindCode(image + 64, reinterpret_cast<Memory::CodeFn>(&add)));
    EXPECT_FALSE(memory().bindCode(0x30000000, reinterpret_cast<Memory::CodeFn>(&add)));
    EXPECT_EQ(CallProc<int(int)>(image + 64, 4), 8);
}

TEST_F(MemoryTest, CallIntoNowhereStopsTheProcess) {
    bool returned = false;
    // runProcess runs the lambda as a device process. The call to an address with nothing bound
    // ends that process with the exit status checked below, so the line after the call never runs.
    auto result = runProcess([&] {
        CallProc<int(int)>(0x12345670, 1);
        returned = true;
        return 0;
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(result.wait, device::ProcessWait::Exited);
    EXPECT_EQ(static_cast<std::uint32_t>(result.exitCode), 0xC0000005u);
}

} // namespace
