#include "device/registry/Registry.h"

namespace device {

std::unique_ptr<Registry> Registry::open(const std::filesystem::path&,
                                         const std::filesystem::path&) {
    return std::unique_ptr<Registry>(new Registry());
}

Registry::~Registry() = default;

std::optional<RegImportError> Registry::importText(std::string_view) {
    return RegImportError{0, "not built yet"};
}

std::optional<std::string> Registry::exportText(std::u16string_view) { return std::nullopt; }

} // namespace device
