#include "device/window/DialogTemplate.h"
#include "fuzz/FuzzTargets.h"

namespace pocket_fuzz {

int dialogTemplate(const std::uint8_t* data, std::size_t size) {
    // The template is read from an exact-size copy, so that a read past its end shows.
    std::vector<std::uint8_t> copy(data, data + size);
    auto parsed = device::DialogTemplate::parse(copy.data(), copy.size());
    if (parsed && parsed->items.size() > size)
        __builtin_trap();
    return 0;
}

} // namespace pocket_fuzz
