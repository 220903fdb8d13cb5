/*
 * Tracks, for each device process, the modules it has loaded: programs and libraries read from
 * device files, checked as ELF64 images and opened as private host copies, and built-in modules
 * registered in-process. add() gives each module a handle from a counter, and a handle range for
 * its resources when it has any, and enters it in m_modules by handle and in its process's list in
 * load order. Loads and unloads in one process are serialised by that process's recursive lock,
 * while m_mutex guards the tables only briefly; module code (DllMain, attach and detach hooks,
 * static destructors) always runs without m_mutex. A process ends in two steps: detachLibraries
 * runs detach in reverse attach order, then releaseModules disposes of the modules in reverse load
 * order.
 */
#include "device/loader/Loader.h"

#include <algorithm>
#include <exception>

#include "device/core/DeviceError.h"
#include "device/core/TestFaults.h"
#include "device/core/Text.h"
#include "device/files/FileSystem.h"
#include "device/loader/ElfImage.h"
#include "device/loader/HostLibrary.h"
#include "device/memory/Memory.h"
#include "platform/errors.h"

namespace device {

namespace {

// Built-in modules and bare library names resolve to this folder.
constexpr std::u16string_view kWindows = u"\\Windows\\";

// Returns the text after the last backslash, or the whole path when there is none:
// "\Windows\gx.dll" gives "gx.dll".
std::u16string_view fileNameOf(std::u16string_view path) {
    auto slash = path.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// True only for a file directly inside \Windows, ignoring case: "\windows\gx.dll" passes, while
// "\Windows\sub\gx.dll" and "\Windows\" itself do not.
bool inWindowsFolder(std::u16string_view path) {
    return path.size() > kWindows.size() &&
           equalsIgnoringCase(path.substr(0, kWindows.size()), kWindows) &&
           path.find(u'\\', kWindows.size()) == std::u16string_view::npos;
}

// Where a library name leads: the path of its file, with ".dll" added to a bare name.
std::u16string libraryPath(std::u16string_view name) {
    // The dot is looked for only in the file name, so "gx" becomes "\Windows\gx.dll",
    // "\Apps\v1.2\x" becomes "\Apps\v1.2\x.dll", and "foo.bar" becomes "\Windows\foo.bar".
    std::u16string path(name);
    if (fileNameOf(path).find(u'.') == std::u16string_view::npos)
        path += u".dll";
    if (path.find(u'\\') == std::u16string::npos)
        path = std::u16string(kWindows) + path;
    return path;
}

} // namespace

// One loaded module in one process; the same file loaded by two processes gives two records, each
// with its own handle.
struct Loader::Module {
    enum class Kind { Program, Library, Builtin };

    Kind kind = Kind::Library;
    // Assigned by add(); handles of consecutive modules differ by 4.
    HMODULE handle;
    std::uint32_t pid = 0;
    std::u16string path; // device path; a built-in module's is in \Windows
    std::u16string key;  // path folded, for lookups
    // Counts the load that made the record; each repeat LoadLibrary of the same path adds one, and
    // the module goes when freeLibrary brings it to 0.
    std::uint32_t refs = 1;
    // Set once the entry (or attach hook) succeeded: the module is owed a detach call.
    std::uint64_t attachOrder = 0;
    // Shared with lookups in flight, so that a concurrent unload cannot pull it from under them.
    std::shared_ptr<HostLibrary> host;
    LIBRARY_DLLMAIN dllMain = nullptr;
    std::shared_ptr<const BuiltinModule> builtin;
    // Read and replaced only under m_mutex; the hooks work on copies of it.
    BuiltinInstance instance;
    // Always set before add(), which reads its entries.
    std::shared_ptr<const ResourceImage> resources;
    // 0 for a module without resources, which gets no range.
    std::uint32_t firstResource = 0; // first resource handle of this module's range
};

struct Loader::Process {
    // Shared, so that a caller keeps the lock alive after releaseModules erases the process entry
    // while that caller still holds it.
    std::shared_ptr<std::recursive_mutex> lock = std::make_shared<std::recursive_mutex>();
    std::vector<std::shared_ptr<Module>> modules; // in load order
    // Null until loadProgram succeeds, and again once the program module is removed.
    HMODULE program;
};

Loader::Loader(Memory& memory, FileSystem& files, const std::filesystem::path& folder,
               const TestFaults& faults)
    : m_memory(memory), m_files(files), m_faults(faults), m_copies(folder / "tmp" / "modules") {
    // Copies left behind by a host process that died are of no use to anyone.
    std::error_code ec;
    // Any failure to remove or recreate the folder leaves an error that makes the constructor
    // throw DeviceError.
    std::filesystem::remove_all(m_copies, ec);
    std::filesystem::create_directories(m_copies, ec);
    if (ec)
        throw DeviceError("cannot create " + m_copies.string() + ": " + ec.message());

    // coredll.dll is registered with no exports; a later registration under the same name merges
    // into this one.
    BuiltinModule coredll;
    coredll.name = u"coredll.dll";
    registerBuiltin(std::move(coredll));
}

// Records are gathered under m_mutex but disposed of after it is released, because an unload runs
// static destructors that may call back into the loader; they go in reverse of the order m_modules
// yields them.
Loader::~Loader() {
    // The kernel has ended every process by now; whatever is left is unloaded without calls.
    std::vector<std::shared_ptr<Module>> left;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [handle, module] : m_modules)
            left.push_back(module);
        m_modules.clear();
        m_processes.clear();
        m_resourceRanges.clear();
    }
    for (auto it = left.rbegin(); it != left.rend(); ++it)
        dispose(std::move(*it));
    std::error_code ec;
    std::filesystem::remove_all(m_copies, ec);
}

// --- Processes ---

std::uint32_t Loader::loadProgram(std::uint32_t pid, std::u16string_view path, LoadedProgram& out) {
    // Cleared first, so every failing return leaves out empty.
    out = {};
    if (path.empty())
        return ERROR_INVALID_PARAMETER;
    auto lock = processLock(pid);
    std::lock_guard guard(*lock);
    // An empty name yields the program's handle, so a nonzero result means this process already
    // runs one.
    if (moduleHandle(pid, {}))
        return ERROR_INVALID_PARAMETER; // a process runs one program
    std::u16string full(path);
    // A bare program name goes to \Windows as given; unlike a library, it gets no extension added.
    if (full.find(u'\\') == std::u16string::npos)
        full = std::u16string(kWindows) + full;

    std::shared_ptr<Module> module;
    // A built-in program takes precedence over any file of that name; a built-in without a program
    // entry falls through to the file.
    if (auto builtin = builtinFor(full); builtin && builtin->program) {
        if (auto error = loadBuiltin(pid, builtin, module))
            return error;
        std::lock_guard tables(m_mutex);
        m_processes[pid].program = module->handle;
        out.module = module->handle;
        out.entry = builtin->program;
        out.hiResAware = builtin->hiResAware;
        return ERROR_SUCCESS;
    }
    if (auto error = loadFile(pid, full, true, module))
        return error;
    // Program files get no DllMain lookup, and without WinMain the module is removed and unloaded
    // again before the error is returned.
    auto entry = reinterpret_cast<PROGRAM_WINMAIN>(module->host->symbol("WinMain"));
    if (!entry) {
        remove(module);
        dispose(std::move(module));
        return ERROR_BAD_EXE_FORMAT;
    }
    {
        std::lock_guard tables(m_mutex);
        m_processes[pid].program = module->handle;
    }
    out.module = module->handle;
    out.entry = entry;
    // Whether the program is hi-res aware comes from its resources here, and from the registration
    // for a built-in.
    out.hiResAware = module->resources->isHiResAware();
    return ERROR_SUCCESS;
}

void Loader::unloadProcess(std::uint32_t pid) {
    // A failed detach is kept aside, so the modules are still released before the first exception
    // is rethrown.
    std::exception_ptr failure;
    try {
        detachLibraries(pid);
    } catch (...) {
        failure = std::current_exception();
    }
    releaseModules(pid);
    if (failure)
        std::rethrow_exception(failure);
}

void Loader::detachLibraries(std::uint32_t pid) {
    auto lock = processLock(pid);
    std::lock_guard guard(*lock);
    std::exception_ptr failure;
    // An entry may free other libraries, so the next one to detach is looked up afresh.
    for (;;) {
        std::shared_ptr<Module> next;
        {
            // The choice is made under m_mutex, but the entry runs outside it, so the entry can
            // call back into the loader.
            std::lock_guard tables(m_mutex);
            auto it = m_processes.find(pid);
            if (it == m_processes.end())
                break;
            for (auto& m : it->second.modules) {
                if (m->attachOrder && (!next || m->attachOrder > next->attachOrder))
                    next = m;
            }
        }
        if (!next)
            break;
        try {
            detach(*next);
        } catch (...) {
            // Only the first exception is kept; the remaining modules are still detached.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void Loader::releaseModules(std::uint32_t pid) {
    auto lock = processLock(pid);
    std::lock_guard guard(*lock);
    std::vector<std::shared_ptr<Module>> modules;
    {
        std::lock_guard tables(m_mutex);
        auto it = m_processes.find(pid);
        if (it == m_processes.end())
            return;
        // The list is taken and every table entry is dropped under m_mutex; the unloads then run
        // outside it, newest module first.
        modules = std::move(it->second.modules);
        m_processes.erase(it);
        for (auto& m : modules) {
            m_modules.erase(m->handle.value);
            if (m->firstResource)
                m_resourceRanges.erase(m->firstResource);
        }
    }
    for (auto it = modules.rbegin(); it != modules.rend(); ++it)
        dispose(std::move(*it));
}

// --- Built-in modules ---

void Loader::registerBuiltin(BuiltinModule module) {
    // A second registration under the same name merges copy-on-write: exports are appended, and
    // the hooks and resources are replaced only when the new registration gives them. Name,
    // program entry and hiResAware stay those of the first registration. Instances already loaded
    // keep the old shared copy.
    std::lock_guard tables(m_mutex);
    auto key = foldCase(module.name);
    auto it = m_builtins.find(key);
    if (it != m_builtins.end()) {
        // Instances already loaded keep the registration they were made from.
        auto merged = std::make_shared<BuiltinModule>(*it->second);
        for (auto& e : module.exports)
            merged->exports.push_back(std::move(e));
        if (module.attach)
            merged->attach = std::move(module.attach);
        if (module.detach)
            merged->detach = std::move(module.detach);
        if (!module.resources.empty())
            merged->resources = std::move(module.resources);
        it->second = std::move(merged);
        return;
    }
    m_builtins.emplace(std::move(key), std::make_shared<BuiltinModule>(std::move(module)));
}

std::shared_ptr<const BuiltinModule> Loader::builtinFor(std::u16string_view path) const {
    // Only files directly inside \Windows can be built-ins.
    if (!inWindowsFolder(path))
        return nullptr;
    std::lock_guard tables(m_mutex);
    auto it = m_builtins.find(foldCase(fileNameOf(path)));
    return it == m_builtins.end() ? nullptr : it->second;
}

// --- Libraries ---

std::uint32_t Loader::loadLibrary(std::uint32_t pid, std::u16string_view name, HMODULE& out) {
    out = nullptr;
    if (name.empty())
        return ERROR_INVALID_PARAMETER;
    auto path = libraryPath(name);
    auto lock = processLock(pid);
    // The lock is recursive, so code this load runs, such as a DllMain that loads another library,
    // can enter it again on the same thread.
    std::lock_guard guard(*lock);

    // An earlier load in this process under the same folded path only gains a reference; it gets
    // no second attach. "GX" and "gx.dll" both fold to the same key after libraryPath.
    if (auto loaded = findByPath(pid, foldCase(path))) {
        std::lock_guard tables(m_mutex);
        ++loaded->refs;
        out = loaded->handle;
        return ERROR_SUCCESS;
    }

    std::shared_ptr<const BuiltinModule> builtin;
    // A test fault can hide a built-in, and the name then goes to the file system.
    if (!m_faults.hidesModule(fileNameOf(path)))
        builtin = builtinFor(path);
    if (builtin && builtin->program)
        builtin = nullptr; // a program of the device's own is no library
    std::shared_ptr<Module> module;
    // A built-in is found before any file of the same name in \Windows.
    auto error = builtin ? loadBuiltin(pid, builtin, module) : loadFile(pid, path, false, module);
    if (error)
        return error;
    // When attach fails it has already removed and unloaded the module.
    if (auto failed = attach(module))
        return failed;
    out = module->handle;
    return ERROR_SUCCESS;
}

std::uint32_t Loader::freeLibrary(std::uint32_t pid, HMODULE handle) {
    auto lock = processLock(pid);
    std::lock_guard guard(*lock);
    auto module = find(pid, handle);
    if (!module)
        return ERROR_INVALID_HANDLE;
    {
        std::lock_guard tables(m_mutex);
        // The program stays until its process ends, whatever the library calls say.
        auto owner = m_processes.find(pid);
        bool program = owner != m_processes.end() && owner->second.program == handle;
        // The program's own reference is never dropped here: a program with refs 1 stays, so one
        // loaded as a library too (refs 2) drops back to 1 and stays there.
        if (program && module->refs == 1)
            return ERROR_SUCCESS;
        if (--module->refs > 0)
            return ERROR_SUCCESS;
    }
    std::exception_ptr failure;
    // A throwing detach still lets the module be removed and unloaded before the exception is
    // rethrown.
    try {
        detach(*module);
    } catch (...) {
        failure = std::current_exception();
    }
    remove(module);
    dispose(std::move(module));
    if (failure)
        std::rethrow_exception(failure);
    return ERROR_SUCCESS;
}

HMODULE Loader::moduleHandle(std::uint32_t pid, std::u16string_view name) const {
    std::lock_guard tables(m_mutex);
    auto it = m_processes.find(pid);
    if (it == m_processes.end())
        return nullptr;
    // An empty name means the program.
    if (name.empty())
        return it->second.program;
    auto path = libraryPath(name);
    // A name with a backslash must match a whole path; otherwise only file names are compared, so
    // "gx" matches a module loaded as "\Apps\gx.dll". The first match in load order wins.
    bool byPath = name.find(u'\\') != std::u16string_view::npos;
    for (auto& m : it->second.modules) {
        if (byPath ? equalsIgnoringCase(m->path, path)
                   : equalsIgnoringCase(fileNameOf(m->path), fileNameOf(path)))
            return m->handle;
    }
    return nullptr;
}

std::uint32_t Loader::procAddress(std::uint32_t pid, HMODULE handle, const std::string& name,
                                  FARPROC& out) const {
    out = 0;
    auto module = find(pid, handle);
    if (!module)
        return ERROR_INVALID_HANDLE;
    // A built-in answers from its instance's exports, which its attach hook may have rewritten,
    // and the map is read under m_mutex.
    if (module->kind == Module::Kind::Builtin) {
        if (m_faults.hidesExport(name))
            return ERROR_PROC_NOT_FOUND;
        std::lock_guard tables(m_mutex);
        auto it = module->instance.exports.find(name);
        if (it != module->instance.exports.end())
            out = it->second;
    } else if (auto host = hostOf(*module); host && !name.empty()) {
        // hostOf keeps the host library alive during the lookup even if another thread unloads the
        // module; the host address is turned into a device code address. An empty name is never
        // looked up.
        out = codeAddress(reinterpret_cast<PocketHostProc>(host->symbol(name)));
    }
    return out ? ERROR_SUCCESS : ERROR_PROC_NOT_FOUND;
}

PocketHostProc Loader::hostProc(std::uint32_t pid, HMODULE handle, const std::string& name) const {
    auto module = find(pid, handle);
    if (!module || name.empty())
        return nullptr;
    if (module->kind == Module::Kind::Builtin) {
        // A built-in answers from its registration, so an address rewritten by the attach hook
        // does not change the host function returned here.
        for (auto& e : module->builtin->exports) {
            if (e.name == name)
                return e.fn;
        }
        return nullptr;
    }
    auto host = hostOf(*module);
    return host ? reinterpret_cast<PocketHostProc>(host->symbol(name)) : nullptr;
}

std::optional<std::u16string> Loader::moduleFileName(std::uint32_t pid, HMODULE handle) const {
    if (!handle)
        handle = moduleHandle(pid, {});
    auto module = find(pid, handle);
    if (!module)
        return std::nullopt;
    return module->path;
}

bool Loader::ownsModule(std::uint32_t pid, HMODULE handle) const {
    if (!handle)
        return bool(moduleHandle(pid, {}));
    return bool(find(pid, handle));
}

// --- Resources ---

std::shared_ptr<const ResourceImage> Loader::resources(HMODULE handle) const {
    // Looked up by handle alone, whichever process owns the module.
    std::lock_guard tables(m_mutex);
    auto it = m_modules.find(handle.value);
    return it == m_modules.end() ? nullptr : it->second->resources;
}

std::uint32_t Loader::findResource(HMODULE handle, const ResourceName& name,
                                   const ResourceName& type, HRSRC& out) const {
    out = nullptr;
    std::lock_guard tables(m_mutex);
    auto it = m_modules.find(handle.value);
    if (it == m_modules.end())
        return ERROR_INVALID_HANDLE;
    auto& module = *it->second;
    if (auto index = module.resources->find(name, type)) {
        // A resource handle is the module's first resource handle plus the entry's index.
        out = HRSRC(module.firstResource + std::uint32_t(*index));
        return ERROR_SUCCESS;
    }
    // No match: the error says whether any entry has the requested type at all.
    for (auto& e : module.resources->entries()) {
        if (e.type.matches(type))
            return ERROR_RESOURCE_NAME_NOT_FOUND;
    }
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

std::pair<std::shared_ptr<const ResourceImage>, std::span<const std::uint8_t>>
Loader::resourceData(std::uint32_t handle) const {
    std::lock_guard tables(m_mutex);
    // upper_bound finds the first range that starts after handle, and stepping back gives the
    // range that may hold it. With ranges at 10 (3 entries) and 14, handle 15 is entry 1 of the
    // second module, and handle 13 gives index 3 in the first, which is out of range and so empty.
    auto it = m_resourceRanges.upper_bound(handle);
    if (it == m_resourceRanges.begin())
        return {};
    --it;
    auto& image = it->second->resources;
    std::size_t index = handle - it->first;
    if (index >= image->entries().size())
        return {};
    return {image, image->data(index)};
}

// --- Inside ---

FARPROC Loader::codeAddress(PocketHostProc fn) const {
    // A null function gives address 0.
    return fn ? m_memory.registerCode(fn) : 0;
}

std::shared_ptr<std::recursive_mutex> Loader::processLock(std::uint32_t pid) {
    std::lock_guard tables(m_mutex);
    // operator[] makes an empty entry for a process not seen before, so asking for its lock also
    // registers the process.
    return m_processes[pid].lock;
}

std::shared_ptr<Loader::Module> Loader::find(std::uint32_t pid, HMODULE handle) const {
    std::lock_guard tables(m_mutex);
    auto it = m_modules.find(handle.value);
    // A handle of another process's module is treated as unknown.
    if (it == m_modules.end() || it->second->pid != pid)
        return nullptr;
    return it->second;
}

std::shared_ptr<HostLibrary> Loader::hostOf(const Module& module) const {
    std::lock_guard tables(m_mutex);
    // Copied under m_mutex, because dispose moves the host out under the same lock.
    return module.host;
}

std::shared_ptr<Loader::Module> Loader::findByPath(std::uint32_t pid,
                                                   std::u16string_view key) const {
    std::lock_guard tables(m_mutex);
    auto it = m_processes.find(pid);
    if (it == m_processes.end())
        return nullptr;
    for (auto& m : it->second.modules) {
        if (m->key == key)
            return m;
    }
    return nullptr;
}

std::uint32_t Loader::loadFile(std::uint32_t pid, std::u16string_view path, bool program,
                               std::shared_ptr<Module>& out) {
    std::vector<std::uint8_t> bytes;
    if (auto error = m_files.readFile(path, bytes)) {
        // Only file-not-found and path-not-found become ERROR_MOD_NOT_FOUND; any other read error
        // is passed through.
        return error == std::uint32_t(ERROR_FILE_NOT_FOUND) ||
                       error == std::uint32_t(ERROR_PATH_NOT_FOUND)
                   ? ERROR_MOD_NOT_FOUND
                   : error;
    }
    auto elf = ElfImage::parse(bytes);
    if (!elf)
        return ERROR_BAD_EXE_FORMAT;
    std::optional<ResourceImage> resources;
    // A file without ".rsrc" is parsed as an empty resource image, so every module carries a
    // resource image.
    if (auto section = elf->section(".rsrc"))
        resources = ResourceImage::parse(*section);
    else
        resources = ResourceImage::parse({});
    if (!resources)
        return ERROR_BAD_EXE_FORMAT;

    std::string why;
    // The loader's message in why is not passed on; any open failure is reported as
    // ERROR_BAD_EXE_FORMAT.
    auto host = HostLibrary::open(m_copies, bytes, why);
    if (!host)
        return ERROR_BAD_EXE_FORMAT;

    auto module = std::make_shared<Module>();
    module->kind = program ? Module::Kind::Program : Module::Kind::Library;
    module->pid = pid;
    module->path = path;
    module->key = foldCase(path);
    module->resources = std::make_shared<const ResourceImage>(std::move(*resources));
    if (!program)
        module->dllMain = reinterpret_cast<LIBRARY_DLLMAIN>(host->symbol("DllMain"));
    module->host = std::move(host);
    add(module);
    // Marks the file in use; dispose releases it, and built-ins never take this step.
    m_files.addInUse(path);
    out = std::move(module);
    return ERROR_SUCCESS;
}

std::uint32_t Loader::loadBuiltin(std::uint32_t pid, std::shared_ptr<const BuiltinModule> builtin,
                                  std::shared_ptr<Module>& out) {
    auto module = std::make_shared<Module>();
    module->kind = Module::Kind::Builtin;
    module->pid = pid;
    // The path is made from the registered name, so it sits directly in \Windows.
    module->path = std::u16string(kWindows) + builtin->name;
    module->key = foldCase(module->path);
    auto resources = ResourceImage::parse(builtin->resources);
    if (!resources)
        return ERROR_BAD_EXE_FORMAT;
    module->resources = std::make_shared<const ResourceImage>(std::move(*resources));
    module->instance.pid = pid;
    for (auto& e : builtin->exports)
        module->instance.exports[e.name] = codeAddress(e.fn);
    module->builtin = std::move(builtin);
    add(module);
    out = std::move(module);
    return ERROR_SUCCESS;
}

std::uint32_t Loader::attach(const std::shared_ptr<Module>& module) {
    bool attached = true;
    try {
        // A library without DllMain, or a built-in without an attach hook, counts as attached and
        // so is still given an attachOrder.
        if (module->kind == Module::Kind::Library && module->dllMain) {
            attached = module->dllMain(HANDLE(module->handle.value), DLL_PROCESS_ATTACH, nullptr);
        } else if (module->kind == Module::Kind::Builtin && module->builtin->attach) {
            // The hook works on a copy: other threads may read the exports meanwhile.
            BuiltinInstance instance;
            {
                std::lock_guard tables(m_mutex);
                // The hook works on a copy, which is stored back under the lock once it returns,
                // whatever it returned.
                instance = module->instance;
            }
            instance.loader = this;
            attached = module->builtin->attach(instance);
            std::lock_guard tables(m_mutex);
            module->instance = std::move(instance);
        }
    } catch (...) {
        // An exception from the entry or hook also undoes the load before it propagates.
        remove(module);
        dispose(module);
        throw;
    }
    if (!attached) {
        // A refused attach gets no detach call: the module never came to life.
        remove(module);
        dispose(module);
        return ERROR_DLL_INIT_FAILED;
    }
    std::lock_guard tables(m_mutex);
    // A module is owed a detach only once an attachOrder is set, and later attaches get larger
    // numbers.
    module->attachOrder = m_nextAttach++;
    return ERROR_SUCCESS;
}

void Loader::detach(Module& module) {
    {
        std::lock_guard tables(m_mutex);
        // attachOrder is cleared before the call, so a second detach of the same module, whether
        // nested or from another thread, returns here.
        if (!module.attachOrder)
            return;
        module.attachOrder = 0;
    }
    if (module.kind == Module::Kind::Library && module.dllMain)
        module.dllMain(HANDLE(module.handle.value), DLL_PROCESS_DETACH, nullptr);
    else if (module.kind == Module::Kind::Builtin && module.builtin->detach) {
        BuiltinInstance instance;
        {
            std::lock_guard tables(m_mutex);
            instance = module.instance;
        }
        instance.loader = this;
        module.builtin->detach(instance);
    }
}

void Loader::add(const std::shared_ptr<Module>& module) {
    std::lock_guard tables(m_mutex);
    // Consecutive modules get handles that differ by 4.
    module->handle = HMODULE(m_nextModule);
    module->instance.module = module->handle;
    m_nextModule += 4;
    if (!module->resources->entries().empty()) {
        module->firstResource = m_nextResource;
        // A range takes one value more than the entry count: with m_nextResource at 10 and 3
        // entries, the range starts at 10 and the next module's starts at 14.
        m_nextResource += std::uint32_t(module->resources->entries().size()) + 1;
        m_resourceRanges[module->firstResource] = module;
    }
    m_modules[module->handle.value] = module;
    m_processes[module->pid].modules.push_back(module);
}

void Loader::remove(const std::shared_ptr<Module>& module) {
    std::lock_guard tables(m_mutex);
    m_modules.erase(module->handle.value);
    if (module->firstResource)
        m_resourceRanges.erase(module->firstResource);
    auto it = m_processes.find(module->pid);
    if (it == m_processes.end())
        return;
    auto& list = it->second.modules;
    list.erase(std::remove(list.begin(), list.end(), module), list.end());
    // Removing the program clears the process's program handle.
    if (it->second.program == module->handle)
        it->second.program = nullptr;
}

void Loader::dispose(std::shared_ptr<Module> module) {
    // The object is unloaded here, outside the tables' lock: its static destructors may call
    // back into the device. A caller still holding the module keeps only the record.
    std::shared_ptr<HostLibrary> host;
    {
        std::lock_guard tables(m_mutex);
        host = std::move(module->host);
    }
    // The code addresses of the object go before the object does (and once more after its
    // static destructors ran, which may have asked for new ones): no call through one of them
    // can enter the unloaded code.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> segments;
    // A record whose host has already been taken yields no segments and no unload.
    if (host)
        segments = host->segments();
    for (const auto& [begin, end] : segments)
        m_memory.unregisterCode(begin, end);
    host.reset();
    for (const auto& [begin, end] : segments)
        m_memory.unregisterCode(begin, end);
    // Only file modules were marked in use by loadFile.
    if (module->kind != Module::Kind::Builtin)
        m_files.releaseInUse(module->path);
}

} // namespace device
