// Screenshots of the panel as PNG files.

#include <png.h>

#include <filesystem>
#include <vector>

#include "device/display/Display.h"
#include "device/display/PanelPng.h"
#include "platform/memory.h"
#include "tests/support/DeviceTest.h"

namespace {

using device::Display;
using testing_support::DeviceTest;

// Pixels of a decoded PNG: width × height × 3 bytes, row by row, as red, green, blue.
struct Decoded {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// Reads a PNG through libpng's simplified API as 8-bit RGB. Returns false if the file can't be
// opened or decoded.
bool decode(const std::filesystem::path& path, Decoded& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Setting the format after the header is read asks libpng to convert whatever the file holds.
    // PNG_IMAGE_SIZE then gives width × height × 3 for this format.
    image.format = PNG_FORMAT_RGB;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows are packed back to back, which the rgb lambda's (y * 480 + x) *
    // 3 indexing relies on.
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// Names only, one level deep, so tests can check that writing left no extra file beside the shot.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path().filename());
    return files;
}

class PanelPngTest : public testing_support::BareDeviceTest {};

TEST_F(PanelPngTest, ShotShowsThePanelAsTheControllerScansItOut) {
    // Pure red, green, blue and white in the first four pixels, a grey ramp in line 1, and the
    // doubled back buffer on top of it to prove it is the panel, not the frame buffer.
    const std::uint32_t frame = Display::kFrameBuffer;
    auto pixel = [&](std::uint32_t x, std::uint32_t y) -> std::uint16_t& {
        // 960 bytes per line: 480 pixels of two bytes each, the width the decoded shot must have.
        return *DevicePtr<std::uint16_t>(frame + y * 960 + x * 2);
    };
    // RGB565 pure red, green, blue and white.
    pixel(0, 0) = 0xF800;
    pixel(1, 0) = 0x07E0;
    pixel(2, 0) = 0x001F;
    pixel(3, 0) = 0xFFFF;
    // x goes into all three fields, doubled for the 6-bit green, so pixel x is grey step x of 32.
    for (std::uint32_t x = 0; x < 32; ++x)
        pixel(x, 1) = std::uint16_t((x << 11) | ((x * 2) << 5) | x);

    auto dir = folder() / "shots";
    std::filesystem::create_directories(dir);
    auto path = dir / "panel.png";
    std::string error;
    ASSERT_TRUE(device::writePanelPng(path, error)) << error;
    Decoded png;
    ASSERT_TRUE(decode(path, png));
    ASSERT_EQ(png.width, 480u);
    ASSERT_EQ(png.height, 640u);
    auto rgb = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &png.rgb[(y * 480 + x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(1, 0), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(rgb(2, 0), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(rgb(3, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(4, 0), (std::array<int, 3>{0, 0, 0}));
    // At x = 16, red is 16 of 31 and green 32 of 63. 132 = 16<<3 | 16>>2 and 130 = 32<<2 | 32>>4:
    // each value has its top bits repeated in the low ones.
    EXPECT_EQ(rgb(16, 1), (std::array<int, 3>{132, 130, 132})); // 5 and 6 bits widened
    EXPECT_EQ(filesIn(dir), std::vector<std::filesystem::path>{"panel.png"});

    // The same file again after the controller doubled line 0's first pixels.
    auto& lcd = dev().display().lcd();
    // After these writes (1,1) shows (0,0)'s red and (2,1) shows (1,0)'s green while frame memory
    // is untouched, so the shot follows the controller's scan-out.
    lcd.write(device::LcdController::kControlOffset, 0xA0000000);
    lcd.write(device::LcdController::kSizeOffset, 0x07793F);
    lcd.write(device::LcdController::kPitchOffset, 0x07400000);
    // Writing over an existing shot replaces it, still leaving only panel.png in the folder.
    ASSERT_TRUE(device::writePanelPng(path, error)) << error;
    ASSERT_TRUE(decode(path, png));
    EXPECT_EQ(rgb(0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(1, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(2, 1), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(filesIn(dir), std::vector<std::filesystem::path>{"panel.png"});
}

TEST_F(PanelPngTest, UnwritablePlacesFailCleanly) {
    std::string error;
    // The parent folder is not created, so the write fails and the message names the missing part.
    EXPECT_FALSE(device::writePanelPng(folder() / "missing" / "panel.png", error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // A directory where the file should go stays as it is, with nothing beside it.
    auto dir = folder() / "shots";
    // create_directories makes panel.png itself a folder.
    std::filesystem::create_directories(dir / "panel.png");
    error.clear();
    EXPECT_FALSE(device::writePanelPng(dir / "panel.png", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "panel.png"));
    EXPECT_EQ(filesIn(dir), std::vector<std::filesystem::path>{"panel.png"});
}

// Without a fixture no device is running, so writing a shot must fail and give a message.
TEST(PanelPngNoDevice, NeedsARunningDevice) {
    std::string error;
    EXPECT_FALSE(device::writePanelPng(std::filesystem::temp_directory_path() / "x.png", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
