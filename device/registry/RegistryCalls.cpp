// The registry calls behind platform/registry.h, with Win32 semantics.

#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "device/registry/KeyHandleTable.h"
#include "device/registry/KeyPath.h"
#include "device/registry/RegKey.h"
#include "device/registry/Registry.h"
#include "device/registry/RwLock.h"

namespace device {

namespace {

// Copies text and its terminator.
void copyName(WCHAR* out, std::u16string_view text) {
    // The caller must have checked that the buffer holds text.size() + 1 units. For example, a
    // name such as "Run" needs a buffer length of at least 4.
    std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
    out[text.size()] = 0;
}

} // namespace

LONG Registry::openKey(HKEY hkey, std::u16string_view subKey, HKEY& result, std::uint32_t owner) {
    // The handle is resolved and the path is split before the lock is taken, so a bad handle or a
    // malformed path never waits on a writer.
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    std::vector<std::u16string_view> names;
    if (LONG error = splitKeyPath(subKey, names))
        return error;
    std::shared_ptr<RegKey> target;
    {
        std::shared_lock lock(*m_lock);
        // Another handle may have deleted this key; the handle still holds the key object, which
        // is only marked deleted.
        if (key->deleted)
            return ERROR_KEY_DELETED;
        RegKey* found = walk(key.get(), names);
        if (!found)
            return ERROR_FILE_NOT_FOUND;
        // Taking shared ownership keeps the key alive after the lock is released, even if it is
        // deleted before the handle is added.
        target = found->shared_from_this();
    }
    result = m_handles->add(std::move(target), owner);
    return result ? ERROR_SUCCESS : ERROR_OUTOFMEMORY;
}

LONG Registry::createKey(HKEY hkey, std::u16string_view subKey, std::u16string_view className,
                         HKEY& result, DWORD& disposition, std::uint32_t owner) {
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    std::vector<std::u16string_view> names;
    if (LONG error = splitKeyPath(subKey, names))
        return error;
    std::shared_ptr<RegKey> target;
    bool created = false;
    {
        // The lock is taken exclusively even when the key may already exist, so the lookup and the
        // creation form one step and two creators cannot both make the same key.
        std::unique_lock lock(*m_lock);
        if (key->deleted)
            return ERROR_KEY_DELETED;
        RegKey* found = walk(key.get(), names);
        // Every name counts toward the depth, including names that already exist, because walk
        // reports only whether the whole path exists.
        if (!found && key->depth + names.size() > kMaxRegKeyDepth)
            return ERROR_INVALID_PARAMETER;
        if (!found) {
            // When makePath throws a store failure, transact returns an error code and undoes in
            // memory any keys made so far, so nothing half made stays behind.
            LONG error = transact([&](Journal& journal) {
                found = makePath(key.get(), names, className, created, journal);
                return ERROR_SUCCESS;
            });
            if (error)
                return error;
        }
        target = found->shared_from_this();
    }
    result = m_handles->add(std::move(target), owner);
    if (!result)
        return ERROR_OUTOFMEMORY;
    // created stays false when walk found the key, so an existing path reports
    // REG_OPENED_EXISTING_KEY.
    disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG Registry::closeKey(HKEY hkey) {
    // Root handles are never entered in the handle table, so closing one succeeds and does
    // nothing.
    if (rootIndex(hkey) >= 0)
        return ERROR_SUCCESS;
    return m_handles->remove(hkey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void Registry::processEnded(std::uint32_t pid) {
    // Only the handles are dropped; the keys they referred to stay in the registry.
    m_handles->removeOwnedBy(pid);
}

LONG Registry::flushKey(HKEY hkey) {
    // Every change is durable once its call returns; there is nothing left to flush.
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    // A handle to a deleted key still reports ERROR_KEY_DELETED, as it does in every other call.
    std::shared_lock lock(*m_lock);
    return key->deleted ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

LONG Registry::deleteKey(HKEY hkey, std::u16string_view subKey) {
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    std::vector<std::u16string_view> names;
    if (LONG error = splitKeyPath(subKey, names))
        return error;
    std::unique_lock lock(*m_lock);
    if (key->deleted)
        return ERROR_KEY_DELETED;
    RegKey* target = walk(key.get(), names);
    if (!target)
        return ERROR_FILE_NOT_FOUND;
    // Only root keys have no parent, and they cannot be deleted.
    if (!target->parent)
        return ERROR_ACCESS_DENIED; // a root key
    return transact([&](Journal& journal) {
        // The key and every key below it are removed in one transaction. Open handles to any of
        // them then see ERROR_KEY_DELETED.
        removeSubtree(*target, journal);
        return ERROR_SUCCESS;
    });
}

LONG Registry::deleteValue(HKEY hkey, std::u16string_view name) {
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (name.size() > kMaxRegNameLength)
        return ERROR_INVALID_PARAMETER;
    std::unique_lock lock(*m_lock);
    if (key->deleted)
        return ERROR_KEY_DELETED;
    // A missing value is reported before any transaction starts, so the store is not written.
    if (key->findValue(name) == RegKey::npos)
        return ERROR_FILE_NOT_FOUND;
    return transact([&](Journal& journal) {
        removeValue(*key, name, journal);
        return ERROR_SUCCESS;
    });
}

LONG Registry::queryValue(HKEY hkey, std::u16string_view name, DWORD* type, BYTE* data,
                          DWORD* size) {
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (name.size() > kMaxRegNameLength)
        return ERROR_INVALID_PARAMETER;
    std::shared_lock lock(*m_lock);
    if (key->deleted)
        return ERROR_KEY_DELETED;
    std::size_t position = key->findValue(name);
    if (position == RegKey::npos)
        return ERROR_FILE_NOT_FOUND;
    const RegValue& value = key->values[position];
    // needed is a size in bytes.
    DWORD needed = DWORD(value.data.size());
    if (type)
        *type = value.type;
    if (data) {
        // When the buffer is short, only the size changes: the type is already written and the
        // data is left untouched. For example, an 8-byte value with *size 4 returns
        // ERROR_MORE_DATA and sets *size to 8.
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        // An empty value is skipped, since an empty vector's data() may be null.
        if (needed)
            std::memcpy(data, value.data.data(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG Registry::setValue(HKEY hkey, std::u16string_view name, DWORD type, const BYTE* data,
                        DWORD size) {
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (name.size() > kMaxRegNameLength)
        return ERROR_INVALID_PARAMETER;
    std::unique_lock lock(*m_lock);
    if (key->deleted)
        return ERROR_KEY_DELETED;
    return transact([&](Journal& journal) {
        // putValue adds the value or replaces it; the type is not checked against the size or
        // shape of the data.
        putValue(*key, name, type, data, size, journal);
        return ERROR_SUCCESS;
    });
}

LONG Registry::enumKey(HKEY hkey, DWORD index, WCHAR* name, DWORD& nameLength, WCHAR* className,
                       DWORD* classLength) {
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    std::shared_lock lock(*m_lock);
    if (key->deleted)
        return ERROR_KEY_DELETED;
    if (index >= key->subKeys.size())
        return ERROR_NO_MORE_ITEMS;
    const RegKey& sub = *key->subKeys[index];
    // The length must exceed the name's size to leave room for the terminator. For example, a
    // 5-character name needs a length of at least 6.
    bool nameFits = nameLength > sub.name.size();
    bool classFits = !className || *classLength > sub.className.size();
    if (!nameFits || !classFits) {
        // The lengths needed are reported without the terminator, and neither buffer is written.
        nameLength = DWORD(sub.name.size());
        if (classLength)
            *classLength = DWORD(sub.className.size());
        return ERROR_MORE_DATA;
    }
    copyName(name, sub.name);
    nameLength = DWORD(sub.name.size());
    if (className)
        copyName(className, sub.className);
    if (classLength)
        *classLength = DWORD(sub.className.size());
    return ERROR_SUCCESS;
}

LONG Registry::enumValue(HKEY hkey, DWORD index, WCHAR* name, DWORD& nameLength, DWORD* type,
                         BYTE* data, DWORD* size) {
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    std::shared_lock lock(*m_lock);
    if (key->deleted)
        return ERROR_KEY_DELETED;
    if (index >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const RegValue& value = key->values[index];
    DWORD needed = DWORD(value.data.size());
    bool nameFits = nameLength > value.name.size();
    bool dataFits = !data || *size >= needed;
    // Unlike the name and the data, the type is reported even when ERROR_MORE_DATA is returned.
    if (type)
        *type = value.type;
    if (!nameFits || !dataFits) {
        nameLength = DWORD(value.name.size());
        if (size)
            *size = needed;
        return ERROR_MORE_DATA;
    }
    copyName(name, value.name);
    nameLength = DWORD(value.name.size());
    if (data && needed)
        std::memcpy(data, value.data.data(), needed);
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG Registry::queryInfo(HKEY hkey, WCHAR* className, DWORD* classLength, RegKeyInfo& info) {
    auto key = resolve(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    std::shared_lock lock(*m_lock);
    if (key->deleted)
        return ERROR_KEY_DELETED;
    // Every field is reset first, so the maximums start at 0 for a key with no subkeys or values.
    info = {};
    info.subKeys = DWORD(key->subKeys.size());
    for (const auto& sub : key->subKeys) {
        info.maxSubKeyLength = std::max(info.maxSubKeyLength, DWORD(sub->name.size()));
        info.maxClassLength = std::max(info.maxClassLength, DWORD(sub->className.size()));
    }
    info.values = DWORD(key->values.size());
    for (const RegValue& value : key->values) {
        info.maxValueNameLength = std::max(info.maxValueNameLength, DWORD(value.name.size()));
        info.maxValueLength = std::max(info.maxValueLength, DWORD(value.data.size()));
    }
    DWORD length = DWORD(key->className.size());
    if (className) {
        // The comparison uses <= because the terminator needs one more character than the class
        // text has.
        if (*classLength <= length) {
            *classLength = length;
            return ERROR_MORE_DATA;
        }
        copyName(className, key->className);
    }
    if (classLength)
        *classLength = length;
    return ERROR_SUCCESS;
}

// openKey is called without an owner, so the handle belongs to the host and is closed right after
// the single query.
std::optional<DWORD> Registry::readDword(HKEY root, std::u16string_view keyPath,
                                         std::u16string_view name, bool dwordOnly) {
    HKEY key;
    if (openKey(root, keyPath, key) != ERROR_SUCCESS)
        return std::nullopt;
    // size starts at 4, so a longer value fails with ERROR_MORE_DATA. A shorter value succeeds
    // with a smaller size and is then rejected by the size check. For example, a 2-byte REG_BINARY
    // gives size 2 and null. With dwordOnly false, a 4-byte REG_BINARY is accepted.
    DWORD value = 0, type = 0, size = sizeof value;
    LONG result = queryValue(key, name, &type, reinterpret_cast<BYTE*>(&value), &size);
    closeKey(key);
    if (result != ERROR_SUCCESS || size != sizeof value || (dwordOnly && type != REG_DWORD))
        return std::nullopt;
    return value;
}

} // namespace device
