/*
 * Checks the mode helpers on a booted device. IsSeMode reads the Sip MenuBarHeight value under the
 * current user and answers true only for a four-byte DWORD of 52. The suffixes, words and backup
 * extensions map one-to-one between SE and YQ, and OtherMode swaps the two. SoftReset either stops
 * the running code and counts a reset, or returns true when the device refuses the reboot.
 */
#include "switcher/app/Mode.h"

#include <atomic>

#include "tests/switcher/app/SwitcherTest.h"

namespace switcher_test {
namespace {

const std::u16string kSip = u"\\ControlPanel\\Sip";

TEST_F(SwitcherTest, MenuBarHeightOf52IsSeMode) {
    struct Row {
        const char* what;
        std::function<void()> set;
        bool se;
    };
    // Rows run in order on one registry, so each row starts from the state the last one left; the
    // value is deleted before the key, and 53 shows that only exactly 52 counts.
    const Row rows[] = {
        {"52", [] { SetDword(HKEY_CURRENT_USER, kSip, u"MenuBarHeight", 52); }, true},
        {"26", [] { SetDword(HKEY_CURRENT_USER, kSip, u"MenuBarHeight", 26); }, false},
        {"0", [] { SetDword(HKEY_CURRENT_USER, kSip, u"MenuBarHeight", 0); }, false},
        {"53", [] { SetDword(HKEY_CURRENT_USER, kSip, u"MenuBarHeight", 53); }, false},
        {"52 in eight bytes",
         [] {
             // Right number, wrong size: eight bytes starting with 52 still read as not SE.
             const BYTE eight[8] = {52, 0, 0, 0, 0, 0, 0, 0};
             SetValue(HKEY_CURRENT_USER, kSip, u"MenuBarHeight", REG_BINARY, eight, 8);
         },
         false},
        {"value missing", [] { DeleteValue(HKEY_CURRENT_USER, kSip, u"MenuBarHeight"); }, false},
        {"key missing", [] { DeleteKey(HKEY_CURRENT_USER, kSip); }, false},
    };
    runInProcess([&] {
        EXPECT_TRUE(IsSeMode()); // as the device ships
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            row.set();
            EXPECT_EQ(IsSeMode(), row.se);
        }
    });
}

TEST(ModeTest, WordsAndExtensionsOfTheTwoModes) {
    EXPECT_EQ(std::u16string(ModeSuffix(Mode::SE)), u"SE");
    EXPECT_EQ(std::u16string(ModeSuffix(Mode::YQ)), u"YQ");
    EXPECT_EQ(std::u16string(ModeWord(Mode::SE)), u"DAdev");
    EXPECT_EQ(std::u16string(ModeWord(Mode::YQ)), u"yqVGA");
    EXPECT_EQ(std::u16string(BackupExtension(Mode::SE)), u".~SE");
    EXPECT_EQ(std::u16string(BackupExtension(Mode::YQ)), u".~YQ");
    EXPECT_EQ(OtherMode(Mode::SE), Mode::YQ);
    EXPECT_EQ(OtherMode(Mode::YQ), Mode::SE);
}

// Boots a device whose reset fails, so the reboot request returns instead of ending the process.
class FailingResetTest : public SwitcherTest {
protected:
    device::DeviceOptions deviceOptions() const override {
        device::DeviceOptions options;
        options.resetFails = true;
        return options;
    }
};

TEST_F(FailingResetTest, SoftResetThatComesBackReportsIt) {
    bool cameBack = false;
    runInProcess([&] {
        EXPECT_EQ(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr), FALSE);
        cameBack = SoftReset();
    });
    EXPECT_TRUE(cameBack);
    EXPECT_EQ(dev().resetCount(), 0u);
}

TEST_F(SwitcherTest, SoftResetStopsTheProcess) {
    std::atomic<bool> after{false};
    const auto resets = dev().resetCount();
    runInProcess([&] {
        SoftReset();
        after = true;
    });
    // SoftReset never returned, so the line after it never ran.
    EXPECT_FALSE(after.load());
    EXPECT_EQ(dev().resetCount(), resets + 1);
}

} // namespace
} // namespace switcher_test
