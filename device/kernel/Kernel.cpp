#include "device/kernel/Kernel.h"

namespace device {

Kernel::Kernel(Device& device) : m_device(device) {}
Kernel::~Kernel() = default;

} // namespace device
