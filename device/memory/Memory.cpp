#include "device/memory/Memory.h"

namespace device {

Memory::Memory() = default;
Memory::~Memory() = default;

} // namespace device
