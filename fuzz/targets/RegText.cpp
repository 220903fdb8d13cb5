#include <cstdlib>
#include <string>
#include <variant>

#include "device/registry/KeyPath.h"
#include "device/registry/RegTextReader.h"
#include "device/registry/RegTextWriter.h"
#include "fuzz/FuzzTargets.h"

namespace pocket_fuzz {

namespace {

// The text RegTextWriter makes of what was read (deletions have no written form: skipped).
std::string written(const std::vector<device::RegTextKey>& keys) {
    device::RegTextWriter writer;
    for (const auto& key : keys) {
        if (key.remove)
            continue;
        std::u16string path(device::rootKeyName(key.root));
        if (!key.subPath.empty())
            path += u"\\" + key.subPath;
        writer.key(path);
        for (const auto& value : key.values) {
            if (!value.remove)
                writer.value(value.name, value.type, value.data);
        }
    }
    return writer.take();
}

} // namespace

int regText(const std::uint8_t* data, std::size_t size) {
    auto first = device::RegTextReader::read({reinterpret_cast<const char*>(data), size});
    if (std::holds_alternative<device::RegImportError>(first))
        return 0;
    const std::string text = written(std::get<std::vector<device::RegTextKey>>(first));
    // What the device exports always imports, and to exactly the same export.
    auto second = device::RegTextReader::read(text);
    if (std::holds_alternative<device::RegImportError>(second))
        std::abort();
    if (written(std::get<std::vector<device::RegTextKey>>(second)) != text)
        std::abort();
    return 0;
}

} // namespace pocket_fuzz
