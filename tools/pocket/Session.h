#pragma once

// What every pocket command shares: where the device and the ROM are, booting the device,
// and the way errors leave the program.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "device/system/Device.h"

namespace pocket {

// Exit statuses of pocket.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // the command ran and the answer is "no"
inline constexpr int kExitUsage = 2;  // bad arguments, a device in use, a missing program

// An error that ends the command: one line on standard error and the given exit status.
class CommandError : public std::runtime_error {
public:
    CommandError(int status, const std::string& message)
        : std::runtime_error(message), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

struct GlobalOptions {
    std::string device; // --device, empty: the default folder
    std::string rom;    // --rom, empty: beside the pocket program
};

std::filesystem::path deviceFolder(const GlobalOptions& options);
std::filesystem::path romFolder(const GlobalOptions& options);

// Boots the device for the length of one command and powers it off again.
class Session {
public:
    explicit Session(const GlobalOptions& options, device::DeviceOptions deviceOptions = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    device::Device& device() { return *m_device; }

private:
    device::Device* m_device = nullptr;
};

} // namespace pocket
