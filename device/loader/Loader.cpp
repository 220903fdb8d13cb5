#include "device/loader/Loader.h"

namespace device {

Loader::Loader(Device& device) : m_device(device) {}
Loader::~Loader() = default;

std::uint32_t Loader::loadProgram(std::uint32_t, std::u16string_view, LoadedProgram&) {
    return ERROR_FILE_NOT_FOUND;
}

void Loader::unloadProcess(std::uint32_t) {}

} // namespace device
