#pragma once

// The device folder as a boundary. The device writes only its own entries there (the marker,
// `lock`, the registry store and its journals, `files/`, `tmp/`), never through a link planted
// in their place, and it takes for its own only a folder that carries its marker or is empty:
// a user's folder is never filled with device files, nor wiped.

#include <filesystem>

namespace device {

class DeviceFolder {
public:
    // Written into a folder when it becomes a device folder, before anything else.
    static constexpr const char* kMarker = "pocket-device";

    // Opens folder for a boot, creating it when missing: a folder without the marker must be
    // empty and is given it; the folder's lock is taken (the holder's pid written into it);
    // a link or another kind of file where one of the device's entries belongs is refused.
    // Returns the lock's descriptor; firstBoot tells that the registry store is still missing.
    // Throws DeviceError with one line.
    static int open(const std::filesystem::path& folder, bool& firstBoot);

    // Wipes a device folder for a fresh first boot: takes its lock (a folder in use is
    // refused), removes everything in it but the lock and the marker, and goes on holding the
    // lock, which the next open of the same folder in this process takes over, so that no
    // other process can boot the device between the wipe and the first boot. Nothing happens
    // when folder does not exist; a folder that is neither marked nor empty is refused.
    static void wipe(const std::filesystem::path& folder);
};

} // namespace device
