#pragma once

// Modules: programs and libraries loaded from device files, and the built-in modules.

namespace device {

class Device;

class Loader {
public:
    explicit Loader(Device& device);
    ~Loader();

private:
    Device& m_device;
};

} // namespace device
