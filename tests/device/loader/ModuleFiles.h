#pragma once

// Helpers of the loader tests: the test modules' bytes, and the trace their entries leave.

#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace loader_test {

inline std::vector<std::uint8_t> moduleBytes(const std::string& name) {
    std::ifstream in(std::string(POCKET_TEST_MODULES) + "/" + name, std::ios::binary);
    if (!in)
        throw std::runtime_error("test module " + name + " is not built");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The events the test modules logged since the last call, one a line.
inline std::string takeModuleLog() {
    static auto* take = [] {
        std::string path = std::string(POCKET_TEST_MODULES) + "/libpocket_module_log.so";
        void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!lib)
            throw std::runtime_error(::dlerror());
        return reinterpret_cast<const char* (*)()>(::dlsym(lib, "pocketModuleLogTake"));
    }();
    return take();
}

} // namespace loader_test
