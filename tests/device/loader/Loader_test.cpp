// The loader's C++ interface with explicit process ids: instances, entry calls, search,
// programs, built-in modules.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "device/core/Text.h"
#include "device/files/FileSystem.h"
#include "device/loader/Loader.h"
#include "tests/device/loader/ModuleFiles.h"
#include "tests/support/DeviceTest.h"

using device::BuiltinInstance;
using device::BuiltinModule;
using device::LoadedProgram;
using loader_test::takeModuleLog;

namespace {

// Before each test this fixture installs alpha.dll, beta.dll and failinit.dll in \Windows, then
// drains the module log so each test's log starts empty.
class LoaderTest : public testing_support::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(install(u"\\Windows\\alpha.dll", "alpha.dll"));
        ASSERT_TRUE(install(u"\\Windows\\beta.dll", "beta.dll"));
        ASSERT_TRUE(install(u"\\Windows\\failinit.dll", "failinit.dll"));
        takeModuleLog();
    }

    // install creates the parent folder and ignores the result, so an existing folder is fine. It
    // succeeds only when writeFile returns 0. For "\Windows\alpha.dll" the folder is "\Windows". A
    // file in the root leaves an empty folder, so no folder is created.
    bool install(const std::u16string& path, const std::string& module) {
        auto folder = path.substr(0, path.find_last_of(u'\\'));
        if (!folder.empty())
            dev().files().createDirectory(folder); // may exist already
        return dev().files().writeFile(path, loader_test::moduleBytes(module)) == 0;
    }

    device::Loader& loader() { return dev().loader(); }

    // A failed load is recorded as a non-fatal expectation naming the module. The caller still
    // gets whatever value loadLibrary left in the handle.
    HMODULE load(std::uint32_t pid, std::u16string_view name) {
        HMODULE module;
        EXPECT_EQ(loader().loadLibrary(pid, name, module), 0u) << device::toUtf8(name);
        return module;
    }

    // The result is -1 when Increment cannot be looked up, which cannot be confused with a count,
    // because counts start at 1.
    int increment(std::uint32_t pid, HMODULE module) {
        auto fn = reinterpret_cast<int (*)()>(loader().hostProc(pid, module, "Increment"));
        return fn ? fn() : -1;
    }
};

// Each process gets its own instance with its own globals. Process 1 counts 1, 2 and process 2
// counts 1. A second load in process 1 raises the reference count and keeps the counter. A handle
// from another process is refused. After the last free the instance is unloaded, so a fresh load
// counts from 1 again. The log shows that only process 1's instance was detached and unloaded.
TEST_F(LoaderTest, EveryProcessHasItsOwnInstance) {
    HMODULE one = load(1, u"alpha.dll");
    HMODULE two = load(2, u"alpha.dll");
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    EXPECT_EQ(increment(1, one), 1);
    EXPECT_EQ(increment(1, one), 2);
    EXPECT_EQ(increment(2, two), 1);
    // Loading again in the same process is the same instance, counted.
    EXPECT_EQ(load(1, u"ALPHA.DLL"), one);
    EXPECT_EQ(increment(1, one), 3);
    // A handle of another process means nothing here.
    EXPECT_EQ(loader().hostProc(2, one, "Increment"), nullptr);
    EXPECT_EQ(loader().freeLibrary(2, one), std::uint32_t(ERROR_INVALID_HANDLE));

    EXPECT_EQ(loader().freeLibrary(1, one), 0u);
    EXPECT_EQ(increment(1, one), 4); // one reference left
    EXPECT_EQ(loader().freeLibrary(1, one), 0u);
    EXPECT_FALSE(loader().moduleHandle(1, u"alpha.dll"));
    EXPECT_EQ(loader().freeLibrary(1, one), std::uint32_t(ERROR_INVALID_HANDLE));

    // The object was really unloaded: a new load starts from fresh globals.
    HMODULE again = load(1, u"alpha.dll");
    EXPECT_EQ(increment(1, again), 1);
    EXPECT_EQ(takeModuleLog(), "alpha attach\nalpha attach\nalpha detach\nalpha unload\n"
                               "alpha attach");
}

// Only symbols that the module itself defines and exposes are exports, and DllMain is one of them.
// Symbols from its C library, from the log library and from the platform are not exports. Neither
// are an internal-linkage symbol and the empty name.
TEST_F(LoaderTest, ExportsAreTheModulesOwnSymbols) {
    HMODULE alpha = load(1, u"alpha.dll");
    EXPECT_TRUE(loader().hostProc(1, alpha, "Increment"));
    EXPECT_TRUE(loader().hostProc(1, alpha, "DllMain"));
    // Symbols of the objects a module depends on are not its exports, nor are hidden ones.
    for (const char* name :
         {"malloc", "pocketModuleLog", "LoadLibraryW", "_ZN12_GLOBAL__N_19g_counterE", ""})
        EXPECT_FALSE(loader().hostProc(1, alpha, name)) << name;
}

// While any process holds a loaded instance, deleting, overwriting or moving the file fails with
// ERROR_SHARING_VIOLATION. A load refused by its attach call releases the file at once.
TEST_F(LoaderTest, ALoadedModulesFileIsInUse) {
    auto& files = dev().files();
    HMODULE one = load(1, u"alpha.dll");
    HMODULE two = load(2, u"\\WINDOWS\\ALPHA.DLL");
    HMODULE refused;
    EXPECT_EQ(loader().loadLibrary(1, u"failinit.dll", refused),
              std::uint32_t(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(files.deleteFile(u"\\Windows\\failinit.dll"), 0u); // a failed load lets go

    const auto busy = std::uint32_t(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(files.deleteFile(u"\\Windows\\alpha.dll"), busy);
    EXPECT_EQ(files.writeFile(u"\\Windows\\alpha.dll", {1, 2, 3}), busy);
    EXPECT_EQ(files.moveFile(u"\\Windows\\alpha.dll", u"\\Windows\\moved.dll"), busy);
    EXPECT_EQ(loader().freeLibrary(1, one), 0u);
    EXPECT_EQ(files.deleteFile(u"\\Windows\\alpha.dll"), busy); // process 2 still has it
    // Ending process 2 drops the last instance, so the file can be deleted.
    loader().unloadProcess(2);
    EXPECT_EQ(files.deleteFile(u"\\Windows\\alpha.dll"), 0u);
    EXPECT_TRUE(two);
}

// failinit's attach call refuses. The handle, preset to 0x1234, is reset to null, and the module
// is unloaded without a detach call. Ending process 1 then detaches and unloads alpha, and alpha's
// resources are gone afterwards.
TEST_F(LoaderTest, RefusedAttachFailsTheLoadWithoutDetach) {
    HMODULE module = load(1, u"alpha.dll");
    HMODULE refused(0x1234);
    EXPECT_EQ(loader().loadLibrary(1, u"failinit.dll", refused),
              std::uint32_t(ERROR_DLL_INIT_FAILED));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(loader().moduleHandle(1, u"failinit.dll"));
    loader().unloadProcess(1);
    EXPECT_EQ(takeModuleLog(), "alpha attach\nfailinit attach\nfailinit unload\n"
                               "alpha detach\nalpha unload");
    EXPECT_FALSE(loader().moduleHandle(1, u"alpha.dll"));
    EXPECT_FALSE(loader().resources(module));
}

// Process 3 holds alpha twice and frees it once, so alpha stays attached. Process 4 attaches its
// own beta, which gives the third log line. Ending process 3 detaches in reverse attach order,
// beta then alpha, and unloads in that same order. Ending a process that holds nothing logs
// nothing.
TEST_F(LoaderTest, ProcessEndDetachesTheLastAttachedFirst) {
    load(3, u"alpha.dll");
    load(3, u"beta.dll");
    HMODULE alphaAgain = load(3, u"alpha.dll");
    EXPECT_EQ(loader().freeLibrary(3, alphaAgain), 0u); // still one reference: no detach
    load(4, u"beta.dll");
    EXPECT_EQ(takeModuleLog(), "alpha attach\nbeta attach\nbeta attach");

    loader().unloadProcess(3);
    EXPECT_EQ(takeModuleLog(), "beta detach\nalpha detach\nbeta unload\nalpha unload");
    // The other process keeps its instance.
    EXPECT_TRUE(loader().moduleHandle(4, u"beta.dll"));
    loader().unloadProcess(4);
    EXPECT_EQ(takeModuleLog(), "beta detach\nbeta unload");
    loader().unloadProcess(4); // nothing left: nothing happens
    EXPECT_EQ(takeModuleLog(), "");
}

// A bare name is looked up among the built-ins first and then only in \Windows, with ".dll" added
// when the name has no extension. A full path is used as given, and its spelling becomes the
// module file name. coredll.dll, which no test installs, loads and reports its own spelling
// whatever case is asked for. A file that is no image, or an image whose resource data is broken,
// fails with ERROR_BAD_EXE_FORMAT.
TEST_F(LoaderTest, SearchesBuiltinsThenWindowsOrTheGivenPath) {
    ASSERT_TRUE(install(u"\\Modules\\gamma.dll", "beta.dll"));
    ASSERT_EQ(dev().files().writeFile(u"\\Windows\\notes.dll", {'h', 'i'}), 0u);
    auto spoiled = loader_test::moduleBytes("resources.dll");
    // The first record's header size in the .rsrc section now points past the image.
    auto rsrc = std::search(spoiled.begin(), spoiled.end(), std::begin(u8"\x20\0\0\0\xff\xff"),
                            std::begin(u8"\x20\0\0\0\xff\xff") + 6);
    ASSERT_NE(rsrc, spoiled.end());
    rsrc[0] = 0xF0;
    ASSERT_EQ(dev().files().writeFile(u"\\Windows\\spoiled.dll", spoiled), 0u);

    struct Case {
        std::u16string name;
        std::uint32_t error;
        std::u16string path; // of the loaded module
    };
    const Case cases[] = {
        {u"alpha.dll", 0, u"\\Windows\\alpha.dll"},
        {u"Alpha", 0, u"\\Windows\\Alpha.dll"}, // ".dll" added
        {u"\\windows\\ALPHA.dll", 0, u"\\windows\\ALPHA.dll"},
        {u"\\Modules\\gamma.dll", 0, u"\\Modules\\gamma.dll"},
        {u"gamma.dll", ERROR_MOD_NOT_FOUND, u""}, // only \Windows is searched
        {u"\\Nowhere\\alpha.dll", ERROR_MOD_NOT_FOUND, u""},
        {u"coredll.dll", 0, u"\\Windows\\coredll.dll"},
        {u"\\Windows\\COREDLL.DLL", 0, u"\\Windows\\coredll.dll"},
        {u"notes.dll", ERROR_BAD_EXE_FORMAT, u""},
        {u"spoiled.dll", ERROR_BAD_EXE_FORMAT, u""},
        {u"", ERROR_INVALID_PARAMETER, u""},
    };
    // Each case uses a fresh process id and ends that process afterwards, so a module loaded by an
    // earlier case cannot satisfy a later one.
    std::uint32_t pid = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(device::toUtf8(c.name));
        HMODULE module;
        EXPECT_EQ(loader().loadLibrary(pid, c.name, module), c.error);
        // The handle is set only on success.
        EXPECT_EQ(bool(module), c.error == 0);
        if (module) {
            EXPECT_EQ(loader().moduleFileName(pid, module), c.path);
        }
        loader().unloadProcess(pid++);
    }
}

// A module is found by its base name in any case, with or without ".dll", or by its full path. A
// different folder, a different module or a different extension finds nothing. The empty name asks
// for the process's program. Another process sees nothing.
TEST_F(LoaderTest, FindsModulesByNameOrPath) {
    HMODULE alpha = load(1, u"alpha.dll");
    struct Case {
        std::u16string name;
        bool found;
    };
    const Case cases[] = {
        {u"alpha.dll", true},           {u"ALPHA", true},     {u"\\Windows\\alpha.dll", true},
        {u"\\Other\\alpha.dll", false}, {u"beta.dll", false}, {u"alpha.exe", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loader().moduleHandle(1, c.name), c.found ? alpha : HMODULE())
            << device::toUtf8(c.name);
    EXPECT_FALSE(loader().moduleHandle(1, u"")); // no program in this process
    EXPECT_FALSE(loader().moduleHandle(2, u"alpha.dll"));
}

// A program's entry is callable, and hires.exe's entry returns 42. hiResAware is read from each
// program. The empty name and a null module both resolve to the program, and freeLibrary leaves it
// in place. alpha.dll is mapped as a program and dropped, which logs only "alpha unload" and
// leaves the entry null.
TEST_F(LoaderTest, LoadsAProgramAndItsEntry) {
    ASSERT_TRUE(install(u"\\Windows\\hires.exe", "hires.exe"));
    ASSERT_TRUE(install(u"\\Programs\\lowres.exe", "lowres.exe"));

    LoadedProgram hires;
    ASSERT_EQ(loader().loadProgram(1, u"hires.exe", hires), 0u);
    ASSERT_TRUE(hires.entry);
    EXPECT_EQ(hires.entry(hires.module, nullptr, nullptr, 0), 42);
    EXPECT_TRUE(hires.hiResAware);
    EXPECT_EQ(loader().moduleHandle(1, u""), hires.module);
    EXPECT_EQ(loader().moduleFileName(1, nullptr), u"\\Windows\\hires.exe");
    // The program is not freed by library calls.
    EXPECT_EQ(loader().freeLibrary(1, hires.module), 0u);
    EXPECT_EQ(loader().moduleHandle(1, u""), hires.module);

    LoadedProgram lowres;
    ASSERT_EQ(loader().loadProgram(2, u"\\Programs\\lowres.exe", lowres), 0u);
    EXPECT_FALSE(lowres.hiResAware);

    LoadedProgram none;
    EXPECT_EQ(loader().loadProgram(3, u"alpha.dll", none), std::uint32_t(ERROR_BAD_EXE_FORMAT));
    EXPECT_EQ(loader().loadProgram(3, u"missing.exe", none), std::uint32_t(ERROR_MOD_NOT_FOUND));
    EXPECT_FALSE(none.entry);
    EXPECT_FALSE(loader().moduleHandle(3, u""));
    EXPECT_EQ(takeModuleLog(), "alpha unload"); // a library without WinMain is no program

    loader().unloadProcess(1);
    loader().unloadProcess(2);
    EXPECT_FALSE(loader().moduleHandle(1, u""));
}

// Built-in modules, with a trace of their hooks.
std::vector<std::string> g_hooks;
// This is the host function behind the built-in Answer export, so the call through hostProc must
// return 7.
int builtinAnswer() {
    return 7;
}
int builtinOther() {
    return 8;
}

// Both kits share exports and hooks, and refuse chooses the name and whether attach returns false.
// attach records the process id in g_hooks and sets the instance's Answer code address to 0x1000,
// which procAddress then returns. detach also records the process id. The test clears g_hooks
// before use.
BuiltinModule testKit(bool refuse) {
    BuiltinModule kit;
    kit.name = refuse ? u"refusing.dll" : u"TestKit.dll";
    kit.exports = {{"Answer", reinterpret_cast<PocketHostProc>(&builtinAnswer)},
                   {"?Other@@YAHXZ", reinterpret_cast<PocketHostProc>(&builtinOther)}};
    kit.attach = [refuse](BuiltinInstance& instance) {
        g_hooks.push_back("attach " + std::to_string(instance.pid));
        instance.exports["Answer"] = 0x1000;
        return !refuse;
    };
    kit.detach = [](BuiltinInstance& instance) {
        g_hooks.push_back("detach " + std::to_string(instance.pid));
    };
    return kit;
}

TEST_F(LoaderTest, BuiltinModulesComeFirstAndRunTheirHooks) {
    g_hooks.clear();
    loader().registerBuiltin(testKit(false));
    loader().registerBuiltin(testKit(true));
    // A file of the same name is never reached.
    ASSERT_TRUE(install(u"\\Windows\\testkit.dll", "alpha.dll"));

    HMODULE kit = load(5, u"testkit");
    ASSERT_TRUE(kit);
    EXPECT_EQ(loader().moduleFileName(5, kit), u"\\Windows\\TestKit.dll");
    EXPECT_EQ(load(5, u"TESTKIT.DLL"), kit);
    auto answer = reinterpret_cast<int (*)()>(loader().hostProc(5, kit, "Answer"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer(), 7);
    // The attach hook placed Answer's code; decorated names are plain strings.
    FARPROC address = 0;
    // procAddress gives the code address set by attach, while hostProc gives the host function
    // itself. A missing name also zeroes the address.
    EXPECT_EQ(loader().procAddress(5, kit, "Answer", address), 0u);
    EXPECT_EQ(address, 0x1000u);
    EXPECT_EQ(loader().procAddress(5, kit, "Missing", address),
              std::uint32_t(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(address, 0u);
    EXPECT_TRUE(loader().hostProc(5, kit, "?Other@@YAHXZ"));

    HMODULE refused(1);
    EXPECT_EQ(loader().loadLibrary(5, u"refusing.dll", refused),
              std::uint32_t(ERROR_DLL_INIT_FAILED));
    EXPECT_FALSE(refused);

    EXPECT_EQ(loader().freeLibrary(5, kit), 0u);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"attach 5", "attach 5"}));
    loader().unloadProcess(5);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"attach 5", "attach 5", "detach 5"}));
    EXPECT_EQ(takeModuleLog(), ""); // the file was never loaded
}

// Names are matched regardless of case, so "Named" finds the data stored as "named", and type id
// 10 is RT_RCDATA. resourceData returns the image and the bytes. After the module is freed, a
// handle found earlier yields no image.
TEST_F(LoaderTest, ResourceHandlesLastAsLongAsTheModule) {
    ASSERT_TRUE(install(u"\\Windows\\resources.dll", "resources.dll"));
    HMODULE module = load(1, u"resources.dll");
    HRSRC resource;
    ASSERT_EQ(loader().findResource(module, device::ResourceName::fromString(u"Named"),
                                    device::ResourceName::fromId(10), resource),
              0u);
    auto [image, data] = loader().resourceData(resource.value);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::string(data.begin(), data.end()), "abc");
    EXPECT_EQ(loader().findResource(module, device::ResourceName::fromId(99),
                                    device::ResourceName::fromId(10), resource),
              std::uint32_t(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(loader().findResource(module, device::ResourceName::fromId(1),
                                    device::ResourceName::fromId(2), resource),
              std::uint32_t(ERROR_RESOURCE_TYPE_NOT_FOUND));
    auto handle = resource.value;
    ASSERT_EQ(loader().findResource(module, device::ResourceName::fromId(7),
                                    device::ResourceName::fromId(10), resource),
              0u);
    handle = resource.value;
    EXPECT_EQ(loader().freeLibrary(1, module), 0u);
    EXPECT_FALSE(loader().resourceData(handle).first);
    EXPECT_FALSE(loader().resources(module));
}

// Four threads, each with its own process id from 100 to 103, run ten rounds. In each round a
// thread loads alpha and beta and expects Increment to count 1 and then 2. That proves the
// previous round's instance was fully unloaded. Odd rounds end the process, and even rounds free
// both modules. Any failure is counted, and the total must stay 0.
TEST_F(LoaderTest, ProcessesLoadAndUnloadAtTheSameTime) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 10;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, pid = std::uint32_t(100 + t)] {
            for (int round = 0; round < kRounds; ++round) {
                HMODULE a, b;
                // If alpha fails to load, beta is not attempted, and the round counts one failure.
                if (loader().loadLibrary(pid, u"alpha.dll", a) ||
                    loader().loadLibrary(pid, u"beta.dll", b)) {
                    ++wrong;
                    continue;
                }
                auto inc = reinterpret_cast<int (*)()>(loader().hostProc(pid, a, "Increment"));
                if (!inc || inc() != 1 || inc() != 2)
                    ++wrong;
                if (round % 2)
                    loader().unloadProcess(pid);
                else if (loader().freeLibrary(pid, a) || loader().freeLibrary(pid, b))
                    ++wrong;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
