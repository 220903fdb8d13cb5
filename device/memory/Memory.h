#pragma once

// The device's flat 32-bit address space.

#include <cstdint>

namespace device {

class Memory {
public:
    Memory();
    ~Memory();
};

} // namespace device
