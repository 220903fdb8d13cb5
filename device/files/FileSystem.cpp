#include "device/files/FileSystem.h"

namespace device {

FileSystem::FileSystem(std::filesystem::path ramRoot, std::filesystem::path romRoot)
    : m_ramRoot(std::move(ramRoot)), m_romRoot(std::move(romRoot)) {}

FileSystem::~FileSystem() = default;

std::uint32_t FileSystem::readFile(std::u16string_view, std::vector<std::uint8_t>&) const {
    return 2;
}

std::uint32_t FileSystem::writeFile(std::u16string_view, const std::vector<std::uint8_t>&) {
    return 5;
}

void FileSystem::addInUse(std::u16string_view) {}
void FileSystem::releaseInUse(std::u16string_view) {}

} // namespace device
