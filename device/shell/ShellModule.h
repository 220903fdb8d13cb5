#pragma once

// aygshell.dll, the shell library, as a built-in module.

#include "device/loader/BuiltinModule.h"

namespace device {

BuiltinModule shellModule();

} // namespace device
