#include <string>

#include "fuzz/FuzzTargets.h"
#include "tools/pocket/Script.h"

namespace pocket_fuzz {

int script(const std::uint8_t* data, std::size_t size) {
    auto parsed = pocket::parseScript(std::string(reinterpret_cast<const char*>(data), size));
    // A refused script names a line of its own.
    if (parsed.error && parsed.error->line < 0)
        __builtin_trap();
    return 0;
}

} // namespace pocket_fuzz
