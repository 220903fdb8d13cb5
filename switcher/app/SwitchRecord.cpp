/*
 * Keeps the switch record as one REG_BINARY value in the profile store's key, which each function
 * opens afresh. Reading rejects anything that is not exactly three words with valid flags. Writing
 * and clearing do nothing when the key does not open.
 */
#include "switcher/app/SwitchRecord.h"

#include "switcher/app/ProfileStore.h"
#include "switcher/app/RegKeyHolder.h"

namespace {

// The stored form: three little-endian DWORDs, target (0 SE, 1 YQ), swap (0 or 1), step.
constexpr DWORD kWords = 3;

} // namespace

std::optional<SwitchRecord> ReadSwitchRecord() {
    RegKeyHolder store;
    if (store.Open(HKEY_LOCAL_MACHINE, kStoreKey, KEY_READ) != ERROR_SUCCESS)
        return std::nullopt;
    // There is one spare word, so a value of any length other than 12 bytes fails either the read
    // or the size check; step itself is not range-checked.
    DWORD words[kWords + 1] = {};
    DWORD type = REG_NONE, size = sizeof(words);
    if (store.ReadValue(kSwitchRecordName, type, reinterpret_cast<BYTE*>(words), size) !=
            ERROR_SUCCESS ||
        type != REG_BINARY || size != kWords * sizeof(DWORD) || words[0] > 1 || words[1] > 1)
        return std::nullopt;
    return SwitchRecord{words[0] ? Mode::YQ : Mode::SE, words[1] != 0, words[2]};
}

void WriteSwitchRecord(const SwitchRecord& record) {
    RegKeyHolder store;
    if (store.Open(HKEY_LOCAL_MACHINE, kStoreKey) != ERROR_SUCCESS)
        return;
    const DWORD words[kWords] = {record.target == Mode::YQ ? 1u : 0u, record.swap ? 1u : 0u,
                                 record.step};
    store.WriteValue(kSwitchRecordName, REG_BINARY, reinterpret_cast<const BYTE*>(words),
                     sizeof(words));
}

void ClearSwitchRecord() {
    RegKeyHolder store;
    if (store.Open(HKEY_LOCAL_MACHINE, kStoreKey) == ERROR_SUCCESS)
        store.DeleteValue(kSwitchRecordName);
}
