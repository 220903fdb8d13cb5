// The registry's durable store: reboots, first boot, broken stores, and death of the process.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "device/core/DeviceError.h"
#include "device/registry/Registry.h"
#include "tests/device/registry/RegTestSupport.h"
#include "tests/support/DeviceTest.h"

using namespace regtest;
using testing_support::DeviceTest;
using testing_support::TempDir;

namespace {

// Truncates any existing file and writes the bytes as given, so a test can plant a broken or
// half-built file before the store is opened; stream failures are not checked.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Opens the store registry.db inside dir, with the defaults file named by defaultReg in the same
// directory; none of these tests writes a file named none.reg.
std::unique_ptr<device::Registry> openAt(const TempDir& dir,
                                         const std::string& defaultReg = "none.reg") {
    return device::Registry::open(dir.path() / "registry.db", dir.path() / defaultReg);
}

// Returns the message of a DeviceError thrown by fn, or an empty string when fn returns normally;
// any other exception reaches the test unchanged.
std::string errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const device::DeviceError& e) {
        return e.what();
    }
    return "";
}

using RegistryStore = DeviceTest;

// On a new device the store is filled from the ROM defaults, so values under three unrelated keys,
// in both HKLM and HKCU, are readable at once.
TEST_F(RegistryStore, FirstBootImportsTheRomDefaults) {
    EXPECT_TRUE(dev().wasFirstBoot());
    auto& reg = dev().registry();
    EXPECT_EQ(read(reg, HKEY_LOCAL_MACHINE, u"System\\GDI\\ROTATION", u"Angle"),
              (Value{REG_DWORD, dword(0)}));
    EXPECT_EQ(read(reg, HKEY_CURRENT_USER, u"ControlPanel\\Sip", u"MenuBarHeight"),
              (Value{REG_DWORD, dword(0x34)}));
    EXPECT_EQ(read(reg, HKEY_LOCAL_MACHINE, u"Drivers\\Display\\GPE", u"LogicalPixelsX"),
              (Value{REG_DWORD, dword(192)}));
}

// Builds a state with each kind of change (a class string, a value of the unknown type 0x777, a
// value rewritten under another case, a deleted value, a deleted subtree, an overwritten ROM
// default), then requires the whole registry to read back identically after a reboot.
TEST_F(RegistryStore, EverythingSurvivesAReboot) {
    HKEY key;
    DWORD disposition;
    std::u16string cls = u"Kls";
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\P\\Sub", 0, cls.data(), 0, 0, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\P", 0, nullptr, 0, 0, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    const Bytes blob = {0, 1, 2, 0xff};
    auto set = [&](const char16_t* name, DWORD type, const Bytes& data) {
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size())), 0);
    };
    set(u"One", REG_DWORD, dword(1));
    set(u"Two", REG_SZ, sz(u"two"));
    set(u"Gone", REG_DWORD, dword(3));
    set(u"Three", 0x777, blob);
    set(u"one", REG_BINARY, {}); // rewritten in place, type changed
    // With Gone deleted, One, Two and Three remain in the order they were first set, and the
    // enumeration at the end checks that order.
    ASSERT_EQ(RegDeleteValueW(key, u"Gone"), 0);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\P\\Doomed\\Deep", 0, nullptr, 0, 0,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Deleting Doomed also removes Deep, so after the reboot Sub is the only subkey of P.
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\P\\Doomed"), 0);
    // A ROM default that was changed is not imported again.
    ASSERT_EQ(write(dev().registry(), HKEY_LOCAL_MACHINE, u"System\\GDI\\ROTATION", u"Angle",
                    REG_DWORD, dword(90)),
              0);
    // The full text export is the reference: any key, value, type or order the store failed to
    // keep would make the export after the reboot differ.
    const std::string before = *dev().registry().exportText(u"");

    reboot();
    EXPECT_FALSE(dev().wasFirstBoot());
    auto& reg = dev().registry();
    EXPECT_EQ(*reg.exportText(u""), before);
    // Reading "ONE" finds the value written as "One" and then rewritten through "one": names match
    // without regard to case, and the enumeration below shows that the first spelling is kept.
    EXPECT_EQ(read(reg, HKEY_LOCAL_MACHINE, u"Software\\P", u"ONE"), (Value{REG_BINARY, {}}));
    EXPECT_EQ(read(reg, HKEY_LOCAL_MACHINE, u"Software\\P", u"Three"), (Value{0x777, blob}));
    EXPECT_EQ(read(reg, HKEY_LOCAL_MACHINE, u"System\\GDI\\ROTATION", u"Angle"),
              (Value{REG_DWORD, dword(90)}));
    OpenKey p(reg, HKEY_LOCAL_MACHINE, u"Software\\P");
    ASSERT_TRUE(p);
    EXPECT_EQ(subKeys(reg, p.get()), (std::vector<std::u16string>{u"Sub"}));
    // Eight-character buffers are enough for "Sub", "Kls" and the value names; both lengths are
    // passed in and come back as the stored lengths.
    WCHAR name[8], klass[8];
    DWORD nameLength = 8, classLength = 8;
    ASSERT_EQ(reg.enumKey(p.get(), 0, name, nameLength, klass, &classLength), 0);
    EXPECT_EQ(std::u16string(klass, classLength), u"Kls");
    std::vector<std::u16string> names;
    // nameLength is set back to 8 before each call because enumValue overwrites it with the length
    // of the name it returned.
    for (DWORD i = 0; reg.enumValue(p.get(), i, name, nameLength = 8, nullptr, nullptr, nullptr) ==
                      ERROR_SUCCESS;
         ++i)
        names.emplace_back(name, nameLength);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"One", u"Two", u"Three"}));
}

// A parse error in the defaults file makes open throw a message naming the file and line, and
// leaves neither registry.db nor registry.db.new behind, so the next open with a corrected file
// builds the store from scratch.
TEST(RegistryStoreFiles, ADefaultRegWithAnErrorLeavesNoStoreBehind) {
    TempDir dir;
    // "xyz" is not a hex number, so the third line of the text is the one that fails.
    writeFile(dir.path() / "default.reg", "REGEDIT4\n[HKLM\\A]\n\"v\"=dword:xyz\n");
    std::string error = errorOf([&] { openAt(dir, "default.reg"); });
    EXPECT_NE(error.find("default.reg line 3"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "registry.db"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "registry.db.new"));

    writeFile(dir.path() / "default.reg", "REGEDIT4\n[HKLM\\A]\n\"v\"=dword:12\n");
    auto reg = openAt(dir, "default.reg");
    // dword data is hexadecimal, so "12" reads back as 0x12, which is 18.
    EXPECT_EQ(read(*reg, HKEY_LOCAL_MACHINE, u"A", u"v"), (Value{REG_DWORD, dword(0x12)}));
}

// A registry.db.new and its journal left over from an interrupted build are discarded; the store
// is built again from default.reg, and no .new file remains afterwards.
TEST(RegistryStoreFiles, AHalfBuiltStoreIsThrownAwayAndBuiltAgain) {
    TempDir dir;
    writeFile(dir.path() / "registry.db.new", "half a store");
    writeFile(dir.path() / "registry.db.new-journal", "and its journal");
    writeFile(dir.path() / "default.reg", "REGEDIT4\n[HKLM\\A]\n\"v\"=dword:1\n");
    auto reg = openAt(dir, "default.reg");
    EXPECT_EQ(read(*reg, HKEY_LOCAL_MACHINE, u"A", u"v"), (Value{REG_DWORD, dword(1)}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "registry.db.new"));
}

// Two kinds of damage must each make open throw a message naming registry.db: a file of 8192 'x'
// bytes, and a real store cut down to 8192 bytes.
TEST(RegistryStoreFiles, ABrokenStoreIsAClearError) {
    TempDir dir;
    const auto db = dir.path() / "registry.db";
    writeFile(db, std::string(8192, 'x'));
    std::string error = errorOf([&] { openAt(dir); });
    EXPECT_NE(error.find("registry.db"), std::string::npos) << error;

    // A real store, cut short.
    std::filesystem::remove(db);
    {
        auto reg = openAt(dir);
        // Each name is "v", a letter, then i/26+1 x's, so every i gives a different name (i=27
        // gives "vbxx"); 2000 values of 40 bytes make the file well over 8192 bytes, so the cut
        // removes real content.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(
                write(*reg, HKEY_LOCAL_MACHINE, u"K",
                      u"v" + std::u16string(1, u'a' + i % 26) + std::u16string(i / 26 + 1, u'x'),
                      REG_BINARY, Bytes(40)),
                0);
    }
    // The file is cut only after the block above has closed the store.
    std::filesystem::resize_file(db, 8192);
    error = errorOf([&] { openAt(dir); });
    EXPECT_NE(error.find("registry.db"), std::string::npos) << error;
}

// Runs fn in a child process that reports on a pipe; returns the child's pid and the pipe's
// reading end.
std::pair<pid_t, int> spawn(const std::function<void(int)>& fn) {
    // In the child the reading end is closed; fn gets the writing end, and the child exits with 3
    // if fn throws and 0 if it returns.
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    // The child leaves through _exit, so atexit handlers and static destructors of the copied test
    // process do not run in it.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        try {
            fn(fds[1]);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent closed its copy of the writing end, so reading the returned end yields end of
    // file once the child has exited.
    return {pid, fds[0]};
}

// SIGKILL gives the child no chance to finish or close anything; waitpid then reaps it, so no
// zombie remains.
void kill9(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status;
    ::waitpid(pid, &status, 0);
}

// Each report is a single byte; if it cannot be written, the child exits with code 4.
void report(int fd, char c) {
    if (::write(fd, &c, 1) != 1)
        ::_exit(4);
}

// Once all 50 writes have returned, a SIGKILL must not lose any of them: the reopened key holds 50
// values. Names run "vA" to "vZ" for i < 26 and "vAz" to "vXz" after that.
TEST(RegistryCrash, AWriteThatReturnedSurvivesAKill) {
    TempDir dir;
    // The parent creates the store and closes it straight away, so the child opens an existing
    // store.
    openAt(dir); // creates the store
    auto [pid, fd] = spawn([&](int out) {
        auto reg = openAt(dir);
        for (DWORD i = 0; i < 50; ++i)
            if (write(*reg, HKEY_CURRENT_USER, u"Durable",
                      u"v" + std::u16string(1, u'A' + i % 26) + std::u16string(i / 26, u'z'),
                      REG_DWORD, dword(i)) != 0)
                ::_exit(5);
        report(out, 'w');
        ::pause();
    });
    char c = 0;
    // Blocks until the child reports 'w', so the kill always comes after every write has returned.
    ASSERT_EQ(::read(fd, &c, 1), 1);
    EXPECT_EQ(c, 'w');
    kill9(pid);
    ::close(fd);
    auto reg = openAt(dir);
    OpenKey key(*reg, HKEY_CURRENT_USER, u"Durable");
    ASSERT_TRUE(key);
    device::RegKeyInfo info;
    ASSERT_EQ(reg->queryInfo(key.get(), nullptr, nullptr, info), 0);
    EXPECT_EQ(info.values, 50u);
}

// An import of 200000 values is killed partway through; the store must then hold either none of
// Bulk or all of it, and the earlier value must be intact.
TEST(RegistryCrash, AnImportKilledHalfwayLeavesAllOfItOrNone) {
    constexpr int kValues = 200000;
    TempDir dir;
    const auto db = dir.path() / "registry.db";
    {
        auto reg = openAt(dir);
        ASSERT_EQ(write(*reg, HKEY_LOCAL_MACHINE, u"Before", u"v", REG_DWORD, dword(7)), 0);
    }
    std::string text = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Bulk]\n";
    char line[64];
    for (int i = 0; i < kValues; ++i) {
        // Each line reads like "value000005"=dword:00000005: i in six decimal digits for the name
        // and in eight hex digits for the data.
        std::snprintf(line, sizeof line, "\"value%06d\"=dword:%08x\n", i, i);
        text += line;
    }
    auto [pid, fd] = spawn([&](int out) {
        auto reg = openAt(dir);
        report(out, 's');
        auto error = reg->importText(text);
        report(out, error ? 'e' : 'd');
        ::pause();
    });
    char c = 0;
    ASSERT_EQ(::read(fd, &c, 1), 1);
    ASSERT_EQ(c, 's');
    // Kill it once the import's transaction is spilling into the log, long before its end.
    auto wal = db;
    wal += "-wal";
    bool finished = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        std::error_code ec;
        auto size = std::filesystem::file_size(wal, ec);
        if (!ec && size > 3 * 1024 * 1024)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1) > 0) {
            finished = true;
            break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    }
    kill9(pid);
    ::close(fd);
    // If the import finished first, the kill proved nothing, so that case is reported as a
    // failure.
    EXPECT_FALSE(finished) << "the import ended before it could be killed";

    auto reg = openAt(dir);
    EXPECT_EQ(read(*reg, HKEY_LOCAL_MACHINE, u"Before", u"v"), (Value{REG_DWORD, dword(7)}));
    OpenKey bulk(*reg, HKEY_LOCAL_MACHINE, u"Bulk");
    DWORD values = 0;
    if (bulk) {
        device::RegKeyInfo info;
        ASSERT_EQ(reg->queryInfo(bulk.get(), nullptr, nullptr, info), 0);
        values = info.values;
    }
    // A partial Bulk would give a count strictly between 0 and 200000; the key exists exactly when
    // the whole import is present.
    EXPECT_TRUE(values == 0 || values == kValues) << values;
    EXPECT_EQ(bool(bulk), values == kValues);
    // The store goes on working.
    ASSERT_EQ(reg->importText(text), std::nullopt);
    EXPECT_EQ(read(*reg, HKEY_LOCAL_MACHINE, u"Bulk", u"value199999"),
              (Value{REG_DWORD, dword(199999)}));
}

// With file growth capped, a large import and a 1 MiB write must each fail and leave the in-memory
// registry exactly as it was, while a small write still succeeds and persists.
TEST(RegistryCrash, AChangeThatCannotBeStoredChangesNothing) {
    TempDir dir;
    const auto db = dir.path() / "registry.db";
    {
        auto reg = openAt(dir);
        ASSERT_EQ(reg->importText("REGEDIT4\n"
                                  "[HKLM\\Keep\\Sub]\n\"a\"=dword:1\n\"b\"=\"bee\"\n\"c\"=hex:03\n"
                                  "[HKLM\\Gone\\Deep]\n\"v\"=dword:2\n"),
                  std::nullopt);
    }
    // The reference export comes from a handle opened and closed just for that.
    const std::string before = *openAt(dir)->exportText(u"");
    // A change that touches every kind of step, then more data than the disk takes.
    std::string text = "REGEDIT4\n[HKLM\\Keep\\Sub]\n\"b\"=-\n\"a\"=dword:99\n\"new\"=dword:5\n"
                       "[-HKLM\\Gone]\n[HKLM\\Keep\\Sub\\Child]\n\"x\"=hex:01\n[HKLM\\Bulk]\n";
    char line[64];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(line, sizeof line, "\"value%06d\"=dword:%08x\n", i, i);
        text += line;
    }
    auto [pid, fd] = spawn([&](int out) {
        auto reg = openAt(dir);
        // The disk is full: no file may grow past its size now, plus a little.
        std::error_code ec;
        auto wal = db;
        wal += "-wal";
        // The limit is the larger of the database and log sizes plus 256 KiB; a missing log counts
        // as 0 because its size is multiplied by !ec. For example, a 40960-byte db with no log
        // gives 303104 bytes.
        std::uintmax_t limit =
            std::max(std::filesystem::file_size(db), std::filesystem::file_size(wal, ec) * !ec) +
            256 * 1024;
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child; if the limit cannot be set, the child exits with 6.
        rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            ::_exit(6);
        auto error = reg->importText(text);
        report(out, error && error->line == 0 ? 'i' : 'I');
        report(out, *reg->exportText(u"") == before ? 'm' : 'M');
        // One MiB of data is more than the 256 KiB headroom, so this write must return
        // ERROR_CANTWRITE.
        Bytes big(1 << 20);
        report(out, write(*reg, HKEY_LOCAL_MACHINE, u"Keep\\Sub", u"a", REG_BINARY, big) ==
                            ERROR_CANTWRITE
                        ? 'w'
                        : 'W');
        report(out, *reg->exportText(u"") == before ? 'm' : 'M');
        // Small changes still fit.
        report(out, write(*reg, HKEY_LOCAL_MACHINE, u"Keep", u"small", REG_DWORD, dword(1)) == 0
                        ? 's'
                        : 'S');
        ::_exit(0);
    });
    std::string reports;
    char c;
    // Reads one byte per report until the child exits and the pipe reaches end of file.
    while (::read(fd, &c, 1) == 1)
        reports += c;
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Failed import, memory unchanged, failed write, memory unchanged, small write stored.
    EXPECT_EQ(reports, "imwms");

    auto reg = openAt(dir);
    EXPECT_EQ(read(*reg, HKEY_LOCAL_MACHINE, u"Keep", u"small"), (Value{REG_DWORD, dword(1)}));
    // Deleting the small value must restore the exact earlier export, so nothing from the failed
    // import or failed write reached the disk.
    ASSERT_EQ(reg->importText("REGEDIT4\n[HKLM\\Keep]\n\"small\"=-\n"), std::nullopt);
    EXPECT_EQ(*reg->exportText(u""), before);
}

} // namespace
