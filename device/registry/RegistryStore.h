#pragma once

// The registry's durable copy: an SQLite database of key rows and value rows. The registry
// reads it once, at open; afterwards it only writes, one transaction per change.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace device {

// A failed store operation. The registry turns it into an error code (or, at open, into a
// DeviceError); the transaction it happened in is rolled back.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RegistryStore {
public:
    // Creates a new store at path (a file that must not exist) holding the four root keys,
    // in rollback-journal mode, every commit synced: meant to be filled, closed and renamed
    // into place.
    static std::unique_ptr<RegistryStore> create(const std::filesystem::path& path);
    // Opens an existing store for use: write-ahead log, exclusive to this process.
    static std::unique_ptr<RegistryStore> open(const std::filesystem::path& path);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    struct KeyRow {
        std::int64_t id;
        std::int64_t parent; // 0 for a root
        std::u16string_view name;
        std::u16string_view className;
    };
    struct ValueRow {
        std::int64_t id;
        std::int64_t key;
        std::u16string_view name;
        DWORD type;
        const std::uint8_t* data;
        std::size_t size;
    };
    // Every key row in id order, then every value row in id order (creation order).
    void load(const std::function<void(const KeyRow&)>& onKey,
              const std::function<void(const ValueRow&)>& onValue);

    const std::filesystem::path& path() const { return m_path; }

    void begin();
    void commit();
    void rollback() noexcept;

    std::int64_t insertKey(std::int64_t parent, std::u16string_view name,
                           std::u16string_view className);
    void deleteKey(std::int64_t id);
    std::int64_t insertValue(std::int64_t key, std::u16string_view name, DWORD type,
                             const std::uint8_t* data, std::size_t size);
    void updateValue(std::int64_t id, DWORD type, const std::uint8_t* data, std::size_t size);
    void deleteValue(std::int64_t id);

private:
    explicit RegistryStore(const std::filesystem::path& path, bool create);
    [[noreturn]] void fail(const char* what);
    void exec(const char* sql);
    void prepare();

    class Statement;
    sqlite3* m_db = nullptr;
    std::filesystem::path m_path;
    std::unique_ptr<Statement> m_begin, m_commit, m_rollback;
    std::unique_ptr<Statement> m_insertKey, m_deleteKey;
    std::unique_ptr<Statement> m_insertValue, m_updateValue, m_deleteValue;
};

} // namespace device
