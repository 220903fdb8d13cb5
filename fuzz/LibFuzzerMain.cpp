// The libFuzzer entry of one fuzz program: POCKET_FUZZ_ENTRY names the target it drives.

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pocket_fuzz::POCKET_FUZZ_ENTRY(data, size);
}
