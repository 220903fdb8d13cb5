#pragma once

// Screenshots: the panel image as a PNG file.

#include <cstdint>
#include <filesystem>
#include <string>

namespace device {

// Writes width x height RGB565 pixels (row by row) as an 8-bit RGB PNG. The file is written
// beside path, synced and renamed over it, so path holds the old file or the whole new one.
// False, with the reason in error, when it cannot be written; nothing is left behind.
bool writePng565(const std::filesystem::path& path, const std::uint16_t* pixels,
                 std::uint32_t width, std::uint32_t height, std::string& error);

class Display;

// The display's panel as the LCD controller shows it now, 480 x 640.
bool writePanelPng(Display& display, const std::filesystem::path& path, std::string& error);
// The same for the booted device (no device: false, "no device is running"); the device
// defines it.
bool writePanelPng(const std::filesystem::path& path, std::string& error);

} // namespace device
