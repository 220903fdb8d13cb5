#pragma once

#include <stdexcept>

namespace device {

// A failure of the device itself (a folder that cannot be used, a corrupt store), as opposed
// to an error code that a platform call returns to a program.
class DeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace device
