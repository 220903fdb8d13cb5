/*
 * Keeps the registry's key rows and value rows in an SQLite database, with names and class names
 * stored as raw UTF-16 blobs. create builds a new file, writing the schema, the four root rows and
 * the format marker in one transaction. open rejects any other format marker and switches the
 * connection to exclusive write-ahead logging. Both then prepare the fixed statements for begin,
 * commit, rollback and the single-row writes. Each write binds, steps once and resets, and throws
 * StoreError on any failure. load streams every key row and then every value row through
 * callbacks.
 */
#include "device/registry/RegistryStore.h"

#include <sqlite3.h>

#include <bit>

namespace device {

static_assert(std::endian::native == std::endian::little,
              "names are stored as the host's UTF-16 units, which must be little-endian");

namespace {

// Written into meta by create and compared by open. A missing row reads as 0 and is rejected like
// any other value.
constexpr int kFormat = 1;

// The four roots are rows 1 to 4, in the order of their handle values.
const char* const kSchema = R"sql(
CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER, name BLOB NOT NULL,
                  class BLOB NOT NULL);
CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,
                  type INTEGER NOT NULL, data BLOB NOT NULL);
CREATE TABLE meta(name TEXT PRIMARY KEY, value);
INSERT INTO keys VALUES(1, NULL, x'', x'');
INSERT INTO keys VALUES(2, NULL, x'', x'');
INSERT INTO keys VALUES(3, NULL, x'', x'');
INSERT INTO keys VALUES(4, NULL, x'', x'');
)sql";

// The byte count is halved, so an odd trailing byte is dropped. A NULL or empty blob gives an
// empty view. The view points into the statement's row and is valid only until the next step,
// reset or finalize.
std::u16string_view blobText(sqlite3_stmt* stmt, int column) {
    auto* data = static_cast<const char16_t*>(sqlite3_column_blob(stmt, column));
    int bytes = sqlite3_column_bytes(stmt, column);
    return data ? std::u16string_view(data, std::size_t(bytes) / 2) : std::u16string_view();
}

} // namespace

// One prepared statement, reset after every use.
class RegistryStore::Statement {
public:
    Statement(RegistryStore& store, const char* sql) : m_store(store) {
        // The persistent hint fits statements that are reused for the life of the store. A failed
        // prepare throws from the constructor.
        if (sqlite3_prepare_v3(store.m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) !=
            SQLITE_OK)
            store.fail("prepare");
    }
    ~Statement() { sqlite3_finalize(m_stmt); }

    Statement& bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement& bind(int index, std::u16string_view text) {
        return bind(index, text.data(), text.size() * 2);
    }
    Statement& bind(int index, const void* data, std::size_t size) {
        // A zero-length blob must still be a blob, not NULL.
        static const char kEmpty = 0;
        // With SQLITE_STATIC, SQLite does not copy the bytes, so they must stay valid until the
        // bindings are cleared. run steps straight after binding and then clears them.
        check(
            sqlite3_bind_blob64(m_stmt, index, data && size ? data : &kEmpty, size, SQLITE_STATIC));
        return *this;
    }
    // Runs a statement that returns no rows.
    void run() {
        int rc = sqlite3_step(m_stmt);
        // The reset and the clearing happen before the result check, so the statement is reusable
        // and keeps no pointer into the caller's memory even when the step fails.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        if (rc != SQLITE_DONE)
            m_store.fail("write");
    }
    sqlite3_stmt* get() { return m_stmt; }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) {
            sqlite3_reset(m_stmt);
            m_store.fail("bind");
        }
    }
    RegistryStore& m_store;
    sqlite3_stmt* m_stmt = nullptr;
};

RegistryStore::RegistryStore(const std::filesystem::path& path, bool create) : m_path(path) {
    // NOMUTEX drops SQLite's own locking of the connection, so callers must use the store from one
    // thread at a time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails. Its message is read first,
        // and then the connection is closed.
        std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError("cannot open registry store " + path.string() + ": " + message);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

RegistryStore::~RegistryStore() {
    // Every statement is finalized before the connection is closed, since sqlite3_close refuses to
    // close a connection that still has unfinalized statements.
    m_begin.reset();
    m_commit.reset();
    m_rollback.reset();
    m_insertKey.reset();
    m_deleteKey.reset();
    m_insertValue.reset();
    m_updateValue.reset();
    m_deleteValue.reset();
    sqlite3_close(m_db);
}

void RegistryStore::fail(const char* what) {
    throw StoreError("registry store " + m_path.string() + ": " + what +
                     " failed: " + sqlite3_errmsg(m_db));
}

// The text may hold several statements. The error text comes from SQLite's own message when there
// is one, and otherwise from the connection.
void RegistryStore::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        throw StoreError("registry store " + m_path.string() + ": " + message);
    }
}

void RegistryStore::prepare() {
    m_begin = std::make_unique<Statement>(*this, "BEGIN");
    m_commit = std::make_unique<Statement>(*this, "COMMIT");
    m_rollback = std::make_unique<Statement>(*this, "ROLLBACK");
    m_insertKey = std::make_unique<Statement>(
        *this, "INSERT INTO keys(parent, name, class) VALUES(?1, ?2, ?3)");
    m_deleteKey = std::make_unique<Statement>(*this, "DELETE FROM keys WHERE id = ?1");
    m_insertValue = std::make_unique<Statement>(
        *this, "INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4)");
    m_updateValue =
        std::make_unique<Statement>(*this, "UPDATE vals SET type = ?2, data = ?3 WHERE id = ?1");
    m_deleteValue = std::make_unique<Statement>(*this, "DELETE FROM vals WHERE id = ?1");
}

std::unique_ptr<RegistryStore> RegistryStore::create(const std::filesystem::path& path) {
    std::unique_ptr<RegistryStore> store(new RegistryStore(path, true));
    // The schema, the roots and the format marker are committed together, so a failed create never
    // commits a store that lacks any of them.
    store->exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
    store->exec("BEGIN");
    store->exec(kSchema);
    store->exec(("INSERT INTO meta VALUES('format', " + std::to_string(kFormat) + ")").c_str());
    store->exec("COMMIT");
    // Statements are prepared only after the schema exists, because preparing a statement that
    // names a missing table fails.
    store->prepare();
    return store;
}

std::unique_ptr<RegistryStore> RegistryStore::open(const std::filesystem::path& path) {
    std::unique_ptr<RegistryStore> store(new RegistryStore(path, false));
    // The device folder is locked to one host process, so the store can be too: no shared
    // memory index, no file locks per transaction. A committed transaction in the log is
    // durable against the death of the process; only a power loss could take the last ones.
    store->exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; "
                "PRAGMA synchronous=NORMAL;");
    sqlite3_stmt* stmt = nullptr;
    // A file with no meta table fails here, while a meta table without the format row reads as
    // format 0.
    if (sqlite3_prepare_v2(store->m_db, "SELECT value FROM meta WHERE name = 'format'", -1, &stmt,
                           nullptr) != SQLITE_OK)
        store->fail("reading the format");
    int rc = sqlite3_step(stmt);
    int format = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    if (format != kFormat)
        throw StoreError("registry store " + path.string() + " has an unknown format");
    store->prepare();
    return store;
}

void RegistryStore::load(const std::function<void(const KeyRow&)>& onKey,
                         const std::function<void(const ValueRow&)>& onValue) {
    // Each row's views change at the next step, so onKey must copy whatever it keeps. A root's
    // NULL parent reads as 0 through sqlite3_column_int64, which matches KeyRow's meaning of 0.
    Statement keys(*this, "SELECT id, parent, name, class FROM keys ORDER BY id");
    int rc;
    while ((rc = sqlite3_step(keys.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = keys.get();
        onKey(KeyRow{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), blobText(s, 2),
                     blobText(s, 3)});
    }
    if (rc != SQLITE_DONE)
        fail("reading the keys");
    Statement values(*this, "SELECT id, key, name, type, data FROM vals ORDER BY id");
    while ((rc = sqlite3_step(values.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = values.get();
        // An empty data blob gives a null pointer with size 0.
        auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, 4));
        onValue(ValueRow{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), blobText(s, 2),
                         DWORD(sqlite3_column_int64(s, 3)), data,
                         std::size_t(sqlite3_column_bytes(s, 4))});
    }
    if (rc != SQLITE_DONE)
        fail("reading the values");
}

void RegistryStore::begin() {
    m_begin->run();
}
void RegistryStore::commit() {
    m_commit->run();
}

void RegistryStore::rollback() noexcept {
    // Rolls back only while a transaction is open. After some errors SQLite has already rolled
    // back on its own and is in autocommit again. Errors are ignored, because this runs on failure
    // paths and must not throw.
    if (!sqlite3_get_autocommit(m_db)) {
        sqlite3_step(m_rollback->get());
        sqlite3_reset(m_rollback->get());
    }
}

std::int64_t RegistryStore::insertKey(std::int64_t parent, std::u16string_view name,
                                      std::u16string_view className) {
    // The returned row id is the key's id, which later calls use as the parent of its subkeys and
    // values.
    m_insertKey->bind(1, parent).bind(2, name).bind(3, className).run();
    return sqlite3_last_insert_rowid(m_db);
}

void RegistryStore::deleteKey(std::int64_t id) {
    m_deleteKey->bind(1, id).run();
}

std::int64_t RegistryStore::insertValue(std::int64_t key, std::u16string_view name, DWORD type,
                                        const std::uint8_t* data, std::size_t size) {
    m_insertValue->bind(1, key).bind(2, name).bind(3, std::int64_t(type)).bind(4, data, size);
    m_insertValue->run();
    return sqlite3_last_insert_rowid(m_db);
}

void RegistryStore::updateValue(std::int64_t id, DWORD type, const std::uint8_t* data,
                                std::size_t size) {
    // The row is updated by its own id, so the value keeps its key and its name.
    m_updateValue->bind(1, id).bind(2, std::int64_t(type)).bind(3, data, size).run();
}

void RegistryStore::deleteValue(std::int64_t id) {
    m_deleteValue->bind(1, id).run();
}

} // namespace device
