#pragma once

// The device registry: keys and typed values, served from memory and kept durable in an
// SQLite store inside the device folder.
//
// Reads take the lock shared and never touch the store. A change takes it exclusively and runs
// as one store transaction; the tree in memory changes with it, and a change whose transaction
// fails is undone in memory too, so that memory and store always agree.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"

namespace device {

struct RegImportError {
    int line = 0; // 1-based line of the .reg text that is wrong; 0 when the store failed
    std::string message;
};

struct RegKey;
struct RegTextKey;
class RegistryStore;
class KeyHandleTable;
class RwLock;

// What RegQueryInfoKeyW reports besides the class.
struct RegKeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyLength = 0; // characters, without terminator
    DWORD maxClassLength = 0;
    DWORD values = 0;
    DWORD maxValueNameLength = 0;
    DWORD maxValueLength = 0; // bytes
};

class Registry {
public:
    // Opens the store at dbPath. A store that does not exist yet is created and, when
    // defaultReg names an existing file, filled from it, all or nothing. Throws DeviceError
    // when the store cannot be created, opened or read, or default.reg has an error.
    static std::unique_ptr<Registry> open(const std::filesystem::path& dbPath,
                                          const std::filesystem::path& defaultReg);
    ~Registry();

    // Merges .reg text, all or nothing; codePage as RegTextReader::read takes it.
    std::optional<RegImportError> importText(std::string_view bytes, unsigned codePage = 0);
    // The REGEDIT4 text of the subtree at keyPath (a root name, long or short, then the path),
    // or of the whole registry for an empty path; nullopt when the key does not exist. Every
    // name and value the registry holds is written, in a form importText reads back exactly.
    std::optional<std::string> exportText(std::u16string_view keyPath);

    // The registry calls, with Win32 semantics and error codes. Paths and names are already
    // read from the caller's memory; output buffers are the caller's.
    // A handle made by openKey or createKey belongs to process owner (0: the host), which
    // gives back whatever it left open when it ends (processEnded).
    LONG openKey(HKEY key, std::u16string_view subKey, HKEY& result, std::uint32_t owner = 0);
    LONG createKey(HKEY key, std::u16string_view subKey, std::u16string_view className,
                   HKEY& result, DWORD& disposition, std::uint32_t owner = 0);
    void processEnded(std::uint32_t pid);
    LONG closeKey(HKEY key);
    LONG flushKey(HKEY key);
    LONG deleteKey(HKEY key, std::u16string_view subKey);
    LONG deleteValue(HKEY key, std::u16string_view name);
    // data null: only the size. *size (in bytes) too small: ERROR_MORE_DATA and the size.
    LONG queryValue(HKEY key, std::u16string_view name, DWORD* type, BYTE* data, DWORD* size);
    LONG setValue(HKEY key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size);
    // Sizes count characters without the terminator; a short buffer gives ERROR_MORE_DATA and
    // the sizes needed, and nothing is written.
    LONG enumKey(HKEY key, DWORD index, WCHAR* name, DWORD& nameLength, WCHAR* className,
                 DWORD* classLength);
    LONG enumValue(HKEY key, DWORD index, WCHAR* name, DWORD& nameLength, DWORD* type, BYTE* data,
                   DWORD* size);
    LONG queryInfo(HKEY key, WCHAR* className, DWORD* classLength, RegKeyInfo& info);

    // A 4-byte setting the device reads for itself (display, shell): null when the key or the
    // value is missing, its size is not 4 bytes, or (with dwordOnly) its type is not REG_DWORD.
    std::optional<DWORD> readDword(HKEY root, std::u16string_view keyPath, std::u16string_view name,
                                   bool dwordOnly = true);

    // Number of open key handles (root keys are not counted).
    std::size_t openHandles() const;

private:
    class Journal;

    explicit Registry(std::unique_ptr<RegistryStore> store);
    static void createStore(const std::filesystem::path& dbPath,
                            const std::filesystem::path& defaultReg);
    void load();
    void loadRows(std::unordered_map<std::int64_t, RegKey*>& byId,
                  std::vector<std::pair<std::shared_ptr<RegKey>, std::int64_t>>& pending,
                  std::vector<std::shared_ptr<RegKey>>& all);

    std::shared_ptr<RegKey> resolve(HKEY key) const;
    RegKey* walk(RegKey* from, const std::vector<std::u16string_view>& names) const;

    // Runs change as one store transaction (the caller holds the lock exclusively); undoes it
    // in memory and in the store unless it returns ERROR_SUCCESS.
    LONG transact(const std::function<LONG(Journal&)>& change);
    std::optional<RegImportError> apply(const std::vector<RegTextKey>& keys, Journal& journal);

    // The changes of the tree; each writes the store first, then memory, and records its undo.
    RegKey* addSubKey(RegKey& parent, std::u16string_view name, std::u16string_view className,
                      Journal& journal);
    // Finds or creates every key of names below from; sets created when the last one is new.
    RegKey* makePath(RegKey* from, const std::vector<std::u16string_view>& names,
                     std::u16string_view className, bool& created, Journal& journal);
    void removeSubtree(RegKey& key, Journal& journal);
    void putValue(RegKey& key, std::u16string_view name, DWORD type, const std::uint8_t* data,
                  std::size_t size, Journal& journal);
    bool removeValue(RegKey& key, std::u16string_view name, Journal& journal);

    void exportKey(const RegKey& key, std::u16string& path, class RegTextWriter& writer) const;

    std::unique_ptr<RegistryStore> m_store;
    std::unique_ptr<RwLock> m_lock;
    std::unique_ptr<KeyHandleTable> m_handles;
    std::shared_ptr<RegKey> m_roots[4];
    std::string m_lastFailure; // why the last transaction failed; guarded by m_lock
};

} // namespace device
