#pragma once

// Runs the pocket program on a device folder of its own and captures what it prints.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/DeviceTest.h"

namespace testing_support {

struct PocketResult {
    int status = -1;
    std::string out;
    std::string err;
};

class PocketRunner {
public:
    PocketRunner();
    const std::filesystem::path& device() const { return m_device; }
    const std::filesystem::path& dir() const { return m_dir.path(); }

    // Runs `pocket --device DIR args...`, with input on standard input.
    PocketResult operator()(const std::vector<std::string>& args, const std::string& input = {});
    // Runs pocket with exactly these arguments (no --device).
    static PocketResult raw(const std::vector<std::string>& args, const std::string& input = {});

private:
    TempDir m_dir;
    std::filesystem::path m_device;
};

} // namespace testing_support
