// Windows folders longer than the applet's 256-character path buffers: each file operation
// runs only when its whole path fits with its terminator, and the driver's path decides the
// choice shown. "\quadel.dll" is 11 characters and "\gxdma.dll" 10, so with a folder of 244
// characters both paths fit (255 and 254), with 245 only the driver's (255; the shim's would
// need 257 with its terminator), with 246 neither; a folder of 259 characters is the longest
// the shell reports.

#include "device/files/FileSystem.h"
#include "tests/applet/PixsetTest.h"

namespace applet_test {
namespace {

constexpr int kOriginal = 1001, kQvga = 1002, kApply = 1003;

class WindowsFolderTest : public PixsetTest {
protected:
    device::FileSystem& files() { return dev().files(); }

    void makeFolders(const std::u16string& path) {
        for (std::size_t at = 1; at <= path.size(); ++at) {
            if (at == path.size() || path[at] == u'\\') {
                ASSERT_EQ(files().createDirectory(path.substr(0, at)), 0u);
            }
        }
    }

    // Chooses id and applies it; the choice the dialog showed when it opened.
    int applyChoice(int id) {
        int shown = 0;
        EXPECT_EQ(openSetup([&](User& u) {
                      shown = u.selected();
                      ASSERT_TRUE(u.tap(id));
                      ASSERT_TRUE(u.tap(kApply));
                      EXPECT_TRUE(u.waitGone(u.dialog()));
                  }),
                  0);
        return shown;
    }

    std::vector<std::u16string> names(const std::u16string& folder) {
        std::vector<device::FileSystem::Entry> entries;
        files().list(folder, entries);
        std::vector<std::u16string> out;
        for (const auto& e : entries)
            out.push_back(e.name);
        return out;
    }
};

TEST_F(WindowsFolderTest, FileOperationsRunOnlyWhenTheirPathsFit) {
    struct Case {
        std::size_t length;
        bool driverFits; // folder + "\gxdma.dll" + terminator <= 256
        bool shimFits;   // folder + "\quadel.dll" + terminator <= 256
    } cases[] = {
        {244, true, true},
        {245, true, false},
        {246, false, false},
        {259, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::u16string folder = LongFolder(c.length);
        ASSERT_EQ(folder.size(), c.length);
        bootWith({}, folder);
        makeFolders(folder);
        std::u16string driver = folder + u"\\gxdma.dll", shim = folder + u"\\quadel.dll";
        // The device takes paths of up to 260 characters: the longest folder holds neither.
        bool storable = driver.size() <= 260;
        if (storable) {
            ASSERT_EQ(files().writeFile(shim, kRomShim), 0u);
            ASSERT_EQ(files().writeFile(driver, kOldShim), 0u);
        }

        // A RAM driver shows as QVGA only when its path can be built; removing it likewise.
        EXPECT_EQ(applyChoice(kOriginal), c.driverFits ? kQvga : kOriginal);
        EXPECT_EQ(Observe(driver).exists, storable && !c.driverFits);

        // Installing needs both paths.
        EXPECT_EQ(applyChoice(kQvga), kOriginal);
        if (c.driverFits && c.shimFits) {
            EXPECT_EQ(Observe(driver), RamFile(kRomShim));
        } else {
            EXPECT_EQ(Observe(driver).exists, storable && !c.driverFits);
        }
        if (storable) {
            EXPECT_EQ(Observe(shim), RamFile(kRomShim));
        }

        // Nothing lands anywhere else: no cut-off names, and the Windows folder untouched.
        std::vector<std::u16string> want;
        if (storable && (!c.driverFits || c.shimFits))
            want.push_back(u"gxdma.dll");
        if (storable)
            want.push_back(u"quadel.dll");
        EXPECT_EQ(names(folder), want);
        EXPECT_EQ(Observe(kDriver), RomFile(kRomDriver));
        EXPECT_EQ(Observe(kShim), RomFile(kRomShim));
    }
}

// Without a Windows folder at all nothing can be built: the original driver is shown and no
// file is touched.
TEST_F(WindowsFolderTest, AFolderTooLongToReportSkipsEverything) {
    bootWith({}, LongFolder(260));
    ASSERT_EQ(files().writeFile(kDriver, kOldShim), 0u);
    EXPECT_EQ(applyChoice(kOriginal), kOriginal);
    EXPECT_EQ(applyChoice(kQvga), kOriginal);
    EXPECT_EQ(Observe(kDriver), RamFile(kOldShim));
}

} // namespace
} // namespace applet_test
