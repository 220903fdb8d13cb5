// SHGetSpecialFolderPath: the folders it reports, the MAX_PATH limit of what it writes, and the
// test option that moves the Windows folder.

#include <gtest/gtest.h>

#include "device/system/Device.h"
#include "platform/win32.h"
#include "tests/support/DeviceTest.h"

namespace {

class SpecialFolderTest : public testing_support::DeviceTest {
protected:
    // Boots the device again with the Windows folder reported as folder (empty: \Windows).
    void moveWindowsFolder(const std::u16string& folder) {
        device::DeviceConfig config = dev().config();
        device::Device::powerOff();
        config.options.faults.windowsFolder = folder;
        device::Device::boot(config);
    }
};

TEST_F(SpecialFolderTest, ReportsTheWindowsFolderWithinMaxPath) {
    struct Case {
        std::u16string option;
        bool ok;
        std::u16string windows; // what CSIDL_WINDOWS gives
    } cases[] = {
        {u"", true, u"\\Windows"},
        {u"\\Other", true, u"\\Other"},
        {u"\\" + std::u16string(258, u'w'), true, u"\\" + std::u16string(258, u'w')},
        {u"\\" + std::u16string(259, u'w'), false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option.size());
        moveWindowsFolder(c.option);
        runInProcess([&] {
            WCHAR path[MAX_PATH + 8];
            std::fill(std::begin(path), std::end(path), u'#');
            SetLastError(0);
            EXPECT_EQ(SHGetSpecialFolderPath(HWND{}, path, CSIDL_WINDOWS, FALSE),
                      c.ok ? TRUE : FALSE);
            EXPECT_EQ(std::u16string(path), c.windows);
            if (!c.ok) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
            }
            // Nothing past MAX_PATH characters is ever written.
            for (std::size_t i = MAX_PATH; i < std::size(path); ++i)
                EXPECT_EQ(path[i], u'#') << i;
            // The other folders stay where they are.
            ASSERT_TRUE(SHGetSpecialFolderPath(HWND{}, path, CSIDL_FONTS, FALSE));
            EXPECT_EQ(std::u16string(path), u"\\Windows\\Fonts");
        });
    }
}

} // namespace
