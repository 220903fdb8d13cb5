/*
 * Finds the device's folder and the ROM image, and boots the device for a Session, turning each
 * failure into a CommandError with the usage exit status. The destructor powers the device off, so
 * a Session's lifetime spans exactly one boot.
 */
#include "tools/pocket/Session.h"

#include <unistd.h>

#include <cstdlib>

namespace pocket {

// Order: --device, then POCKET_DEVICE, then XDG_DATA_HOME/pocket/device, then
// HOME/.local/share/pocket/device. An empty variable counts as unset. Only the first two are made
// absolute.
std::filesystem::path deviceFolder(const GlobalOptions& options) {
    if (!options.device.empty())
        return std::filesystem::absolute(options.device);
    if (const char* env = std::getenv("POCKET_DEVICE"); env && *env)
        return std::filesystem::absolute(env);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "pocket" / "device";
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        throw CommandError(kExitUsage, "no device folder: set --device, POCKET_DEVICE or HOME");
    return std::filesystem::path(home) / ".local" / "share" / "pocket" / "device";
}

std::filesystem::path romFolder(const GlobalOptions& options) {
    if (!options.rom.empty())
        return std::filesystem::absolute(options.rom);
    std::error_code ec;
    // By default the ROM is a romimage folder beside the running executable, found through Linux's
    // /proc/self/exe link.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw CommandError(kExitUsage, "cannot find the ROM image: use --rom");
    return self.parent_path() / "romimage";
}

Session::Session(const GlobalOptions& options, device::DeviceOptions deviceOptions) {
    device::DeviceConfig config;
    config.folder = deviceFolder(options);
    config.rom = romFolder(options);
    config.options = deviceOptions;
    std::error_code ec;
    // Checked before booting so that a missing ROM gives a plain message; a filesystem error also
    // counts as no directory.
    if (!std::filesystem::is_directory(config.rom, ec))
        throw CommandError(kExitUsage, "no ROM image at " + config.rom.string());
    try {
        // A boot failure leaves with the same text as a CommandError.
        m_device = &device::Device::boot(config);
    } catch (const device::DeviceError& e) {
        throw CommandError(kExitUsage, e.what());
    }
}

Session::~Session() {
    device::Device::powerOff();
}

} // namespace pocket
