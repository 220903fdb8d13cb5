/*
 * Turns a frame of RGB565 pixels into a PNG file on the host. writePng565 widens each pixel into
 * an 8-bit RGB buffer and has libpng's simplified API encode that buffer to memory in two passes.
 * It then hands the bytes to replaceFile, which writes them to a temporary file beside the target
 * and renames it into place. writePanelPng feeds it the image the Display composes, at the fixed
 * panel size.
 */
#include "device/display/PanelPng.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "device/display/Display.h"

namespace device {

namespace {

// Widens a 5-bit channel to 8 bits by repeating its top bits in the low ones, so 0 stays 0, 31
// becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
std::uint8_t expand5(std::uint32_t v) {
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

// The same for the 6-bit green channel: 63 becomes 252 | 3 = 255 and 32 becomes 128 | 2 = 130.
std::uint8_t expand6(std::uint32_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// write may take only part of the buffer, so this loops until every byte is out. A call
// interrupted by a signal is retried, and any other error or a zero-byte write gives false.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Writes bytes to a fresh file beside path and renames it over path.
bool replaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                 std::string& error) {
    // mkstemp needs a writable template ending in six X's and replaces them in place, so temp
    // afterwards names the file it created.
    std::string temp = path.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a file beside " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    int failure = 0;
    // mkstemp creates the file as 0600, so fchmod gives it ordinary permissions. The fsync makes
    // the data durable before rename lets path point at it.
    if (::fchmod(fd, 0644) != 0 || !writeAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0)
        failure = errno ? errno : EIO;
    // A failing close still counts, because buffered data may only be reported lost there.
    if (::close(fd) != 0 && !failure)
        failure = errno;
    // Only a fully written, synced and closed file is renamed, and rename replaces path in one
    // step.
    if (!failure && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    // failure still 0 here means rename itself failed, so its errno is kept before unlink can
    // change it.
    if (!failure)
        failure = errno;
    ::unlink(temp.c_str());
    error = "cannot write " + path.string() + ": " + std::strerror(failure);
    return false;
}

} // namespace

bool writePng565(const std::filesystem::path& path, const std::uint16_t* pixels,
                 std::uint32_t width, std::uint32_t height, std::string& error) {
    if (!pixels || width == 0 || height == 0) {
        error = "no image to write";
        return false;
    }
    // Three bytes a pixel, packed row by row like the input, which PNG_FORMAT_RGB with a row
    // stride of 0 reads as tightly packed rows.
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i) {
        // Red is the top five bits, green the middle six and blue the low five, so 0xF800 becomes
        // (255, 0, 0).
        std::uint32_t p = pixels[i];
        rgb[3 * i] = expand5(p >> 11);
        rgb[3 * i + 1] = expand6((p >> 5) & 0x3F);
        rgb[3 * i + 2] = expand5(p & 0x1F);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call measures, the second encodes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        error = std::string("cannot encode the image: ") + image.message;
        return false;
    }
    std::vector<std::uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) {
        error = std::string("cannot encode the image: ") + image.message;
        return false;
    }
    // The second call stores the bytes actually written in size, which may be less than the
    // measured amount.
    encoded.resize(size);
    return replaceFile(path, encoded, error);
}

bool writePanelPng(Display& display, const std::filesystem::path& path, std::string& error) {
    std::vector<std::uint16_t> panel;
    // writePng565 reads kPanelWidth × kPanelHeight pixels from what composePanel leaves in panel.
    display.composePanel(panel);
    return writePng565(path, panel.data(), Display::kPanelWidth, Display::kPanelHeight, error);
}

} // namespace device
