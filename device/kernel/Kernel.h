#pragma once

// Device processes and threads, kernel objects, the soft reset.

namespace device {

class Device;

class Kernel {
public:
    explicit Kernel(Device& device);
    ~Kernel();

private:
    Device& m_device;
};

} // namespace device
