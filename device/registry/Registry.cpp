/*
 * Keeps the whole key tree in memory, backed by a RegistryStore of key and value rows, and holds
 * the two in step. Each change runs inside transact, which opens a store transaction and hands the
 * change a Journal; addSubKey, removeSubtree, putValue and removeValue write the store first, then
 * change the tree and record an undo step, so a store failure or bad_alloc rolls back both. open
 * builds a missing store from a default .reg file, and load rebuilds the tree from rows, checking
 * it for corruption. importText parses before taking the write lock, and exportText writes keys
 * under a shared lock through RegTextWriter.
 */
#include "device/registry/Registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <unordered_map>

#include "device/core/DeviceError.h"
#include "device/core/Text.h"
#include "device/registry/KeyHandleTable.h"
#include "device/registry/KeyPath.h"
#include "device/registry/RegKey.h"
#include "device/registry/RegTextReader.h"
#include "device/registry/RegTextWriter.h"
#include "device/registry/RegistryStore.h"
#include "device/registry/RwLock.h"

namespace device {

// The undo steps of one transaction's changes to the tree in memory, run backwards when the
// transaction fails.
class Registry::Journal {
public:
    // Makes room for one more step, so that recording it after the change cannot fail.
    void reserve() {
        // Capacity grows to at least 16 and then doubles; since this runs before the tree is
        // changed, a bad_alloc here leaves nothing to undo.
        if (m_undo.size() == m_undo.capacity())
            m_undo.reserve(std::max<std::size_t>(16, m_undo.capacity() * 2));
    }
    // Called only after reserve, so the push_back has room and does not reallocate.
    void record(std::function<void()> undo) noexcept { m_undo.push_back(std::move(undo)); }
    // Steps run newest first, so each sees the tree as it was just after its own change: adding
    // key A and then a value under it undoes the value before A is detached.
    void undo() noexcept {
        for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
            (*it)();
        m_undo.clear();
    }

private:
    std::vector<std::function<void()>> m_undo;
};

namespace {

// After a rename, fsync on the directory writes the new entry to disk; a directory that cannot be
// opened is skipped silently.
void syncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Registry::Registry(std::unique_ptr<RegistryStore> store)
    : m_store(std::move(store)), m_lock(std::make_unique<RwLock>()),
      m_handles(std::make_unique<KeyHandleTable>()) {}

Registry::~Registry() = default;

std::unique_ptr<Registry> Registry::open(const std::filesystem::path& dbPath,
                                         const std::filesystem::path& defaultReg) {
    // The error_code form turns a failed check into a DeviceError instead of a filesystem_error.
    std::error_code ec;
    bool exists = std::filesystem::exists(dbPath, ec);
    if (ec)
        throw DeviceError("cannot use registry store " + dbPath.string() + ": " + ec.message());
    if (!exists)
        createStore(dbPath, defaultReg);
    // On a StoreError from opening or loading, the unique_ptr frees the half-built Registry before
    // the DeviceError leaves.
    try {
        std::unique_ptr<Registry> registry(new Registry(RegistryStore::open(dbPath)));
        registry->load();
        return registry;
    } catch (const StoreError& e) {
        throw DeviceError(e.what());
    }
}

// The store is built under a temporary name and renamed into place once complete, so that a
// store that exists under its own name is always a whole one.
void Registry::createStore(const std::filesystem::path& dbPath,
                           const std::filesystem::path& defaultReg) {
    // For "reg.db" the build goes to "reg.db.new", and the store's side file "reg.db.new-journal"
    // is cleared too, so leftovers of an earlier interrupted build cannot mix in.
    auto temp = dbPath;
    temp += ".new";
    auto journal = temp;
    journal += "-journal";
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    std::filesystem::remove(journal, ec);
    try {
        {
            Registry registry(RegistryStore::create(temp));
            registry.load();
            // With no default file, the store holds only what RegistryStore::create put in it.
            if (std::filesystem::exists(defaultReg, ec)) {
                std::ifstream in(defaultReg, std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                if (!in || in.bad())
                    throw DeviceError("cannot read " + defaultReg.string());
                if (auto error = registry.importText(bytes.str()))
                    throw DeviceError(defaultReg.string() + " line " + std::to_string(error->line) +
                                      ": " + error->message);
            }
        }
        std::filesystem::rename(temp, dbPath);
        syncDirectory(dbPath.parent_path().empty() ? "." : dbPath.parent_path());
    } catch (const StoreError& e) {
        std::filesystem::remove(temp, ec);
        throw DeviceError(e.what());
    } catch (const std::filesystem::filesystem_error& e) {
        std::filesystem::remove(temp, ec);
        throw DeviceError("cannot create registry store " + dbPath.string() + ": " + e.what());
    } catch (...) {
        std::filesystem::remove(temp, ec);
        throw;
    }
}

void Registry::load() {
    std::unordered_map<std::int64_t, RegKey*> byId;
    std::vector<std::pair<std::shared_ptr<RegKey>, std::int64_t>> pending; // key, parent id
    // Owns every key while the tree is built: on failure the links between keys are cut
    // without freeing any of them early, so that a cycle of parents cannot leak.
    std::vector<std::shared_ptr<RegKey>> all;
    try {
        loadRows(byId, pending, all);
    } catch (...) {
        // Clearing subKeys cuts the parent-to-child shared_ptrs, so keys whose parents form a loop
        // still free when all goes out of scope; resetting the roots leaves no half-built tree
        // behind.
        for (auto& key : all)
            key->subKeys.clear();
        for (auto& root : m_roots)
            root.reset();
        throw;
    }
}

void Registry::loadRows(std::unordered_map<std::int64_t, RegKey*>& byId,
                        std::vector<std::pair<std::shared_ptr<RegKey>, std::int64_t>>& pending,
                        std::vector<std::shared_ptr<RegKey>>& all) {
    auto corrupt = [this](const std::string& what) {
        return StoreError("registry store " + m_store->path().string() + " is corrupt: " + what);
    };
    m_store->load(
        [&](const RegistryStore::KeyRow& row) {
            auto key = std::make_shared<RegKey>();
            key->rowId = row.id;
            key->name = row.name;
            key->className = row.className;
            all.push_back(key);
            if (!byId.emplace(row.id, key.get()).second)
                throw corrupt("key row " + std::to_string(row.id) + " twice");
            // Row ids 1 to 4 are the roots: id 3 becomes HKEY 0x80000002 and m_roots[2], and the
            // stored name is replaced by the root's own name.
            if (row.parent == 0) {
                if (row.id < 1 || row.id > 4)
                    throw corrupt("key row " + std::to_string(row.id) + " has no parent");
                key->name = rootKeyName(HKEY(0x80000000u + std::uint32_t(row.id - 1)));
                m_roots[row.id - 1] = std::move(key);
            } else {
                if (row.name.empty() || row.name.size() > kMaxRegNameLength)
                    throw corrupt("key row " + std::to_string(row.id) + " has a bad name");
                // Linking waits until every row is read, since a parent's row may come after its
                // child's.
                pending.emplace_back(std::move(key), row.parent);
            }
        },
        [&](const RegistryStore::ValueRow& row) {
            // A value row is accepted only when its key row has already been seen by this point.
            auto it = byId.find(row.key);
            if (it == byId.end())
                throw corrupt("value row " + std::to_string(row.id) + " has no key");
            RegKey& key = *it->second;
            if (key.valueIndex.count(row.name))
                throw corrupt("value row " + std::to_string(row.id) + " repeats a name");
            key.valueIndex.emplace(row.name, key.values.size());
            key.values.push_back(RegValue{std::u16string(row.name), row.type,
                                          std::vector<std::uint8_t>(row.data, row.data + row.size),
                                          row.id});
        });
    for (auto& root : m_roots)
        if (!root)
            throw corrupt("a root key is missing");
    // Moving each key into its parent's subKeys hands ownership to the tree; all still holds a
    // second reference.
    for (auto& [key, parentId] : pending) {
        auto it = byId.find(parentId);
        if (it == byId.end())
            throw corrupt("key row " + std::to_string(key->rowId) + " has no parent");
        key->parent = it->second;
        it->second->subKeys.push_back(std::move(key));
    }
    // Every key must hang below a root, and sibling names must differ ignoring case.
    std::size_t reached = 0;
    std::vector<RegKey*> stack;
    for (auto& root : m_roots)
        stack.push_back(root.get());
    while (!stack.empty()) {
        RegKey* key = stack.back();
        stack.pop_back();
        ++reached;
        // Sorting siblings ignoring case puts duplicates next to each other, where the loop below
        // finds them.
        std::sort(key->subKeys.begin(), key->subKeys.end(), [](const auto& a, const auto& b) {
            return compareIgnoringCase(a->name, b->name) < 0;
        });
        for (std::size_t i = 0; i < key->subKeys.size(); ++i) {
            if (i && compareIgnoringCase(key->subKeys[i - 1]->name, key->subKeys[i]->name) == 0)
                throw corrupt("key row " + std::to_string(key->subKeys[i]->rowId) +
                              " repeats a name");
            // Each depth is its parent's plus one, counted from the roots' own depth.
            key->subKeys[i]->depth = key->depth + 1;
            if (key->subKeys[i]->depth > kMaxRegKeyDepth)
                throw corrupt("keys nested deeper than " + std::to_string(kMaxRegKeyDepth));
            stack.push_back(key->subKeys[i].get());
        }
    }
    if (reached != byId.size())
        throw corrupt("some keys are not below a root");
}

// Roots are found by rootIndex and any other handle in the handle table; the shared_ptr keeps the
// key alive for the caller even after it is removed from the tree.
std::shared_ptr<RegKey> Registry::resolve(HKEY key) const {
    int root = rootIndex(key);
    if (root >= 0)
        return m_roots[root];
    return m_handles->find(key);
}

// Returns nullptr at the first name not found; an empty list returns from itself.
RegKey* Registry::walk(RegKey* from, const std::vector<std::u16string_view>& names) const {
    for (auto name : names) {
        from = from->findSubKey(name);
        if (!from)
            return nullptr;
    }
    return from;
}

// Commits only on ERROR_SUCCESS; any other result rolls back the store and undoes the tree. A
// StoreError, including one from commit, gives ERROR_CANTWRITE and bad_alloc gives
// ERROR_OUTOFMEMORY, each with its message in m_lastFailure.
LONG Registry::transact(const std::function<LONG(Journal&)>& change) {
    Journal journal;
    try {
        m_store->begin();
        LONG result = change(journal);
        if (result == ERROR_SUCCESS) {
            m_store->commit();
            return result;
        }
        m_store->rollback();
        journal.undo();
        return result;
    } catch (const StoreError& e) {
        m_lastFailure = e.what();
        m_store->rollback();
        journal.undo();
        return ERROR_CANTWRITE;
    } catch (const std::bad_alloc&) {
        m_lastFailure = "out of memory";
        m_store->rollback();
        journal.undo();
        return ERROR_OUTOFMEMORY;
    }
}

// The row is inserted first, so a throwing store leaves the tree untouched; the undo step finds
// the new key by pointer, since its position may shift as later siblings are added.
RegKey* Registry::addSubKey(RegKey& parent, std::u16string_view name, std::u16string_view className,
                            Journal& journal) {
    std::int64_t id = m_store->insertKey(parent.rowId, name, className);
    auto key = std::make_shared<RegKey>();
    key->rowId = id;
    key->name = name;
    key->className = className;
    key->parent = &parent;
    key->depth = parent.depth + 1;
    RegKey* added = key.get();
    std::function<void()> undo = [&parent, added] {
        parent.subKeys.erase(parent.subKeys.begin() + std::ptrdiff_t(parent.subKeyPosition(added)));
    };
    journal.reserve();
    // Inserting at subKeyPosition(name) keeps siblings in the order that position lookup expects.
    parent.subKeys.insert(parent.subKeys.begin() + std::ptrdiff_t(parent.subKeyPosition(name)),
                          std::move(key));
    journal.record(std::move(undo));
    return added;
}

// Intermediate keys get no class, and created is true only when the last key was new: for A\B\C
// with only A present, B and C are added and created is true; with only B missing, it stays false.
RegKey* Registry::makePath(RegKey* from, const std::vector<std::u16string_view>& names,
                           std::u16string_view className, bool& created, Journal& journal) {
    created = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool last = i + 1 == names.size();
        RegKey* next = from->findSubKey(names[i]);
        if (!next) {
            next = addSubKey(*from, names[i], last ? className : std::u16string_view(), journal);
            created = last;
        }
        from = next;
    }
    return from;
}

// Store rows are deleted for every key and value below key, while only the top key is detached
// from its parent, so key must have a parent and cannot be a root.
void Registry::removeSubtree(RegKey& key, Journal& journal) {
    std::vector<RegKey*> stack{&key};
    while (!stack.empty()) {
        RegKey* k = stack.back();
        stack.pop_back();
        for (const RegValue& value : k->values)
            m_store->deleteValue(value.rowId);
        m_store->deleteKey(k->rowId);
        for (auto& sub : k->subKeys)
            stack.push_back(sub.get());
    }
    RegKey& parent = *key.parent;
    std::size_t position = parent.subKeyPosition(&key);
    // The undo step owns the detached subtree until the transaction is over; handles may own
    // parts of it for longer.
    std::function<void()> undo = [&parent, position, held = parent.subKeys[position]] {
        // Clearing the mark on the top key reverses the markDeleted(true) below.
        held->markDeleted(false);
        parent.subKeys.insert(parent.subKeys.begin() + std::ptrdiff_t(position), held);
    };
    journal.reserve();
    parent.subKeys.erase(parent.subKeys.begin() + std::ptrdiff_t(position));
    key.markDeleted(true);
    journal.record(std::move(undo));
}

// An existing name is updated in place: its row is rewritten, the new bytes are swapped in, and
// the old bytes stay in swapped for the undo. A new name gets a row and is appended at the end.
void Registry::putValue(RegKey& key, std::u16string_view name, DWORD type, const std::uint8_t* data,
                        std::size_t size, Journal& journal) {
    std::size_t position = key.findValue(name);
    if (position != RegKey::npos) {
        RegValue& value = key.values[position];
        m_store->updateValue(value.rowId, type, data, size);
        // Swapped in now, swapped back by the undo step.
        auto swapped = std::make_shared<std::vector<std::uint8_t>>(data, data + size);
        std::function<void()> undo = [&key, position, oldType = value.type, swapped] {
            key.values[position].type = oldType;
            key.values[position].data.swap(*swapped);
        };
        journal.reserve();
        value.type = type;
        value.data.swap(*swapped);
        journal.record(std::move(undo));
        return;
    }
    std::int64_t rowId = m_store->insertValue(key.rowId, name, type, data, size);
    RegValue value{std::u16string(name), type, std::vector<std::uint8_t>(data, data + size), rowId};
    // Erasing the last value is right because undo runs in reverse, so any value appended later
    // has already been taken off.
    std::function<void()> undo = [&key] { key.eraseValue(key.values.size() - 1); };
    journal.reserve();
    key.insertValue(key.values.size(), std::move(value));
    journal.record(std::move(undo));
}

// A missing name returns false and records nothing; the erased value is moved into removed only
// after reserve, and the undo puts it back at the same position.
bool Registry::removeValue(RegKey& key, std::u16string_view name, Journal& journal) {
    std::size_t position = key.findValue(name);
    if (position == RegKey::npos)
        return false;
    m_store->deleteValue(key.values[position].rowId);
    auto removed = std::make_shared<RegValue>();
    std::function<void()> undo = [&key, position, removed] {
        key.insertValue(position, std::move(*removed));
    };
    journal.reserve();
    *removed = key.eraseValue(position);
    journal.record(std::move(undo));
    return true;
}

// Parsing happens before the lock is taken, so text with an error neither changes the tree nor
// waits for writers. All keys go into one transaction: a failing store call undoes every earlier
// key in the file.
std::optional<RegImportError> Registry::importText(std::string_view bytes, unsigned codePage) {
    auto parsed = RegTextReader::read(bytes, codePage);
    if (auto* error = std::get_if<RegImportError>(&parsed))
        return *error;
    const auto& keys = std::get<std::vector<RegTextKey>>(parsed);
    std::unique_lock lock(*m_lock);
    LONG result = transact([&](Journal& journal) {
        std::vector<std::u16string_view> names;
        for (const RegTextKey& textKey : keys) {
            splitKeyPath(textKey.subPath, names); // the reader checked the path
            RegKey* root = m_roots[rootIndex(textKey.root)].get();
            // Removing a key that does not exist is no error, and its values in the text are
            // ignored.
            if (textKey.remove) {
                if (RegKey* key = walk(root, names))
                    removeSubtree(*key, journal);
                continue;
            }
            bool created;
            // Missing keys along the path are created without a class.
            RegKey* key = makePath(root, names, {}, created, journal);
            for (const RegTextValue& value : textKey.values) {
                if (value.remove)
                    removeValue(*key, value.name, journal);
                else
                    putValue(*key, value.name, value.type, value.data.data(), value.data.size(),
                             journal);
            }
        }
        return ERROR_SUCCESS;
    });
    if (result != ERROR_SUCCESS)
        return RegImportError{0, m_lastFailure};
    return std::nullopt;
}

// Writes key, then each subkey in the tree's sorted order, extending path with the name and
// cutting it back after, so one string serves the whole recursion.
void Registry::exportKey(const RegKey& key, std::u16string& path, RegTextWriter& writer) const {
    writer.key(path);
    for (const RegValue& value : key.values)
        writer.value(value.name, value.type, value.data);
    for (const auto& sub : key.subKeys) {
        std::size_t length = path.size();
        path += u'\\';
        path += sub->name;
        exportKey(*sub, path, writer);
        path.resize(length);
    }
}

// An empty path exports all four roots; a path that does not parse or names a missing key gives
// nullopt.
std::optional<std::string> Registry::exportText(std::u16string_view keyPath) {
    RegTextWriter writer;
    std::shared_lock lock(*m_lock);
    if (keyPath.empty()) {
        for (int i = 0; i < 4; ++i) {
            std::u16string path(rootKeyName(HKEY(0x80000000u + std::uint32_t(i))));
            exportKey(*m_roots[i], path, writer);
        }
        return writer.take();
    }
    auto parsed = parseKeyPath(keyPath);
    if (!parsed)
        return std::nullopt;
    std::vector<std::u16string_view> names;
    splitKeyPath(parsed->subPath, names);
    RegKey* key = m_roots[rootIndex(parsed->root)].get();
    std::u16string path(rootKeyName(parsed->root));
    for (auto name : names) {
        key = key->findSubKey(name);
        if (!key)
            return std::nullopt;
        path += u'\\';
        path += key->name; // as stored, not as asked for
    }
    exportKey(*key, path, writer);
    return writer.take();
}

// Counts handles in the handle table; the four roots are resolved by rootIndex and are not in it.
std::size_t Registry::openHandles() const {
    return m_handles->size();
}

} // namespace device
