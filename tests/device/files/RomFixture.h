#pragma once

// A small ROM image of real host files in a temporary folder, and helpers to look at host
// trees, for the file system's tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/DeviceTest.h"

namespace files_test {

namespace fs = std::filesystem;

inline void putHost(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string hostText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry below root (links included, never followed) with its content: a snapshot to
// prove a tree was not touched.
inline std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        auto rel = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            out[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            out[rel] = hostText(it->path());
        else
            out[rel] = "<dir>";
    }
    return out;
}

// Host names below root that are leftovers of an atomic write.
inline int temporaries(const fs::path& root) {
    int n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().starts_with(":tmp-"))
            ++n;
    return n;
}

// The ROM: \Windows\gxdma.dll (the ROM driver), \Windows\quadel.dll (the shim),
// \Windows\Fonts\tahoma.ttf, and the registry defaults at the root.
inline void makeRom(const fs::path& rom) {
    putHost(rom / "default.reg", "REGEDIT4\n");
    putHost(rom / "Windows" / "gxdma.dll", "rom driver");
    putHost(rom / "Windows" / "quadel.dll", "shim");
    putHost(rom / "Windows" / "Fonts" / "tahoma.ttf", "font");
}

} // namespace files_test
