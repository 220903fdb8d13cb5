#include <vector>

#include "device/loader/ResourceImage.h"
#include "fuzz/FuzzTargets.h"

namespace pocket_fuzz {

int resourceImage(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> copy(data, data + size);
    auto image = device::ResourceImage::parse(copy);
    if (!image)
        return 0;
    // Every entry's data is whole: as large as its record says.
    for (std::size_t i = 0; i < image->entries().size(); ++i) {
        const auto& entry = image->entries()[i];
        if (image->data(i).size() != entry.size)
            __builtin_trap();
        image->find(entry.name, entry.type);
    }
    return 0;
}

} // namespace pocket_fuzz
