#pragma once

// Reads one resource out of a .res image as windres writes it, for tests that need a compiled
// dialog template without loading a module.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace window_test {

// The data of the resource with numeric type and numeric name, or empty when absent.
std::vector<std::uint8_t> readResource(const std::filesystem::path& resFile, int type, int name);

// The probe dialog's template (dialog 100 of tests/modules/dialogprobe).
std::vector<std::uint8_t> probeDialogTemplate();
// Its property page (dialog 101).
std::vector<std::uint8_t> probePageTemplate();

} // namespace window_test
