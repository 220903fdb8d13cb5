#include "device/loader/Loader.h"

namespace device {

Loader::Loader(Device& device) : m_device(device) {}
Loader::~Loader() = default;

} // namespace device
