// The pocket command line as a user drives it: exit statuses, what it prints, and that a
// failing command leaves the device as it was.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tests/tools/pocket/PocketRunner.h"

using testing_support::PocketResult;
using testing_support::PocketRunner;

namespace {

// Passes only when the status is 0, standard output matches exactly and standard error is empty.
// When the status check fails, standard error is printed to show why.
void expectOk(const PocketResult& r, const std::string& out) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, "");
}

// One line on standard error, nothing on standard output, and the status.
void expectError(const PocketResult& r, int status) {
    // Standard output is printed with standard error here, so a command that wrongly printed a
    // result shows it.
    EXPECT_EQ(r.status, status) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    // Passes only when the first newline is the last character, which means exactly one line. For
    // "pocket: no\n" (size 11), find returns 10, which equals size() - 1. Text without a newline
    // gives npos, and two lines give a smaller index, so both fail.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// A freshly initialised device answers each of these reads. The hive is accepted in either case
// and in short or long form ("hkcu", "HKCU", "HKEY_CURRENT_USER"), and each form must reach the
// same stored value.
TEST(PocketRegistry, NewDeviceHoldsTheDisplaySettingsOfSeMode) {
    PocketRunner pocket;
    expectOk(pocket({"init"}), "");
    struct Case {
        const char* key;
        const char* value;
        const char* out;
    } cases[] = {
        {"HKCU\\ControlPanel\\Sip", "MenuBarHeight", "52\n"},
        {"hkcu\\Software\\Microsoft\\Today", "DPI", "192\n"},
        {"HKEY_CURRENT_USER\\Software\\Microsoft\\Today", "WatermarkDPI", "192\n"},
        {"HKLM\\Drivers\\Display\\GPE", "LogicalPixelsX", "192\n"},
        {"HKLM\\Drivers\\Display\\GPE", "LogicalPixelsY", "192\n"},
        {"HKLM\\System\\GDI\\SysFnt", "Ht", "900\n"},
        {"HKLM\\System\\GDI\\SysFnt", "Wt", "400\n"},
        {"HKLM\\System\\GWE\\Menu\\BarFnt", "Ht", "800\n"},
        {"HKLM\\System\\GWE\\Menu\\BarFnt", "Wt", "700\n"},
        {"HKLM\\System\\GWE\\Menu\\PopFnt", "Ht", "800\n"},
        {"HKLM\\System\\GWE\\Menu\\PopFnt", "Wt", "700\n"},
        {"HKLM\\System\\GWE", "cxVScr", "13\n"},
        {"HKLM\\System\\GWE", "cyHScr", "13\n"},
        {"HKEY_LOCAL_MACHINE\\System\\GWE", "cyThMin", "13\n"},
        {"HKLM\\System\\GDI\\ROTATION", "Angle", "0\n"},
    };
    // SCOPED_TRACE labels any failure with the key and value being read, because every case runs
    // through the same two lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        expectOk(pocket({"reg", "get", c.key, c.value}), c.out);
    }
}

// Every case writes the same value "v" under a key path that does not exist beforehand. So set
// must create the missing keys, and each set must replace the previous value, type included.
TEST(PocketRegistry, SetThenGetPrintsEachTypeInItsForm) {
    PocketRunner pocket;
    struct Case {
        std::vector<std::string> set;
        const char* out;
    } cases[] = {
        {{"--dword", "4294967295"}, "4294967295\n"},
        {{"--dword", "0x1F"}, "31\n"},
        {{"--sz", "h\xc3\xa9llo w\xc3\xb6rld"}, "h\xc3\xa9llo w\xc3\xb6rld\n"},
        {{"--sz", ""}, "\n"},
        {{"--hex", "00,01,ff"}, "00,01,ff\n"},
        {{"--hex", ""}, "\n"},
        // Text stops at its first NUL; a multi-string prints one string a line.
        {{"--hex", "61,00,00,00,62,00,00,00", "--type", "REG_SZ"}, "a\n"},
        {{"--hex", "61,00,00,00,62,00,00,00,00,00", "--type", "REG_MULTI_SZ"}, "a\nb\n"},
        // A DWORD that is not four bytes long is shown as bytes.
        {{"--hex", "01,02", "--type", "REG_DWORD"}, "01,02\n"},
        {{"--hex", "2a,00,00,00", "--type", "4"}, "42\n"},
    };
    // Worked numbers: "0x1F" is read as hexadecimal and printed as 31. 4294967295 is the largest
    // 32-bit unsigned value and must round-trip. The bytes 2a,00,00,00 with type 4 are read
    // little-endian as 0x2a, which prints as 42.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set[0] + " " + c.set[1]);
        std::vector<std::string> args = {"reg", "set"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        // The key and value name always come last, after the type options.
        args.insert(args.end(), {"HKCU\\Software\\New\\Deep", "v"});
        expectOk(pocket(args), "");
        expectOk(pocket({"reg", "get", "HKCU\\Software\\New\\Deep", "v"}), c.out);
    }
    // "@" as the value name must round-trip like any other name, here on the key above "Deep".
    expectOk(pocket({"reg", "set", "--sz", "dflt", "HKCU\\Software\\New", "@"}), "");
    expectOk(pocket({"reg", "get", "HKCU\\Software\\New", "@"}), "dflt\n");
}

// Sets v to 7 first. The final get proves that none of the failing commands changed it. Status 1
// is for something that is not there; status 2 is for a command or input that is malformed.
TEST(PocketRegistry, MistakesAreOneLineAndChangeNothing) {
    PocketRunner pocket;
    // Worked limits: "-1" and "4294967296" lie just outside the 32-bit unsigned range. "12abc" has
    // trailing junk, and "00," ends in an empty byte. Two type options, or --sz together with
    // --type, are refused. An unreadable import file counts as status 2, not 1.
    expectOk(pocket({"reg", "set", "--dword", "7", "HKLM\\Software\\T", "v"}), "");
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"reg", "get", "HKLM\\Software\\Missing", "v"}, 1},
        {{"reg", "get", "HKLM\\Software\\T", "missing"}, 1},
        {{"reg", "delete", "HKLM\\Software\\Missing"}, 1},
        {{"reg", "delete", "HKLM\\Software\\T", "missing"}, 1},
        {{"reg", "export", "HKLM\\Software\\Missing"}, 1},
        {{"reg", "get", "HKXX\\Software\\T", "v"}, 2},
        {{"reg", "set", "--dword", "-1", "HKLM\\Software\\T", "v"}, 2},
        {{"reg", "set", "--dword", "4294967296", "HKLM\\Software\\T", "v"}, 2},
        {{"reg", "set", "--dword", "12abc", "HKLM\\Software\\T", "v"}, 2},
        {{"reg", "set", "--hex", "0g", "HKLM\\Software\\T", "v"}, 2},
        {{"reg", "set", "--hex", "00,", "HKLM\\Software\\T", "v"}, 2},
        {{"reg", "set", "--dword", "1", "--sz", "x", "HKLM\\Software\\T", "v"}, 2},
        {{"reg", "set", "--sz", "x", "--type", "REG_SZ", "HKLM\\Software\\T", "v"}, 2},
        {{"reg", "set", "--hex", "00", "--type", "REG_NOPE", "HKLM\\Software\\T", "v"}, 2},
        {{"reg", "frobnicate"}, 2},
        {{"nosuchcommand"}, 2},
        {{"reg", "import", "/nonexistent/file.reg"}, 2},
    };
    for (const auto& c : cases) {
        // The size check covers the one-word case "nosuchcommand", which has no second argument to
        // name.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        expectError(pocket(c.args), c.status);
    }
    expectOk(pocket({"reg", "get", "HKLM\\Software\\T", "v"}), "7\n");
}

// Deleting a value leaves the key's subkeys in place. Deleting a key takes every key below it, so
// C's value x is gone afterwards.
TEST(PocketRegistry, DeleteRemovesValueOrWholeSubtree) {
    PocketRunner pocket;
    expectOk(pocket({"reg", "set", "--dword", "1", "HKCU\\A\\B\\C", "x"}), "");
    expectOk(pocket({"reg", "set", "--dword", "2", "HKCU\\A", "y"}), "");
    expectOk(pocket({"reg", "delete", "HKCU\\A", "y"}), "");
    expectError(pocket({"reg", "get", "HKCU\\A", "y"}), 1);
    expectOk(pocket({"reg", "get", "HKCU\\A\\B\\C", "x"}), "1\n");
    expectOk(pocket({"reg", "delete", "HKCU\\A"}), "");
    expectError(pocket({"reg", "get", "HKCU\\A\\B\\C", "x"}), 1);
}

TEST(PocketRegistry, ExportImportRoundTripAndFailedImportChangesNothing) {
    PocketRunner pocket;
    // The quote and backslash in the text check that export escapes them and import reads them
    // back to the same bytes.
    expectOk(pocket({"reg", "set", "--sz", "q\"uo\\te", "HKCU\\Software\\RT", "s"}), "");
    expectOk(pocket({"reg", "set", "--dword", "5", "HKCU\\Software\\RT\\Sub", "d"}), "");
    auto exported = pocket({"reg", "export", "HKCU\\Software\\RT"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find("[HKEY_CURRENT_USER\\Software\\RT]"), std::string::npos);

    auto file = pocket.dir() / "rt.reg";
    // Binary mode writes the exported bytes unchanged, so the second export can be compared byte
    // for byte with the first.
    std::ofstream(file, std::ios::binary) << exported.out;
    expectOk(pocket({"reg", "delete", "HKCU\\Software\\RT"}), "");
    expectOk(pocket({"reg", "import", file.string()}), "");
    // Import after delete must rebuild the subtree so exactly that the export text is identical,
    // subkey included.
    expectOk(pocket({"reg", "export", "HKCU\\Software\\RT"}), exported.out);

    auto bad = pocket.dir() / "bad.reg";
    std::ofstream(bad, std::ios::binary) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\RT]\n"
                                            "\"s\"=\"changed\"\n\"broken\"=dword:xyz\n";
    auto r = pocket({"reg", "import", bad.string()});
    expectError(r, 1);
    EXPECT_NE(r.err.find(":5:"), std::string::npos) << r.err;
    expectOk(pocket({"reg", "get", "HKCU\\Software\\RT", "s"}), "q\"uo\\te\n");
}

TEST(PocketRegistry, ImportReadsAnsiFilesInTheCodePageGiven) {
    PocketRunner pocket;
    auto file = pocket.dir() / "ansi.reg";
    // CRLF line endings and the short hive name in brackets must both be accepted.
    std::ofstream(file, std::ios::binary) << "REGEDIT4\r\n[HKCU\\Ansi]\r\n\"v\"=\"\xCF\xE8\"\r\n";
    expectOk(pocket({"reg", "import", file.string()}), "");
    // The same two stored bytes must come out as different UTF-8 text under the default code page
    // and under 1251. The code page number 77777 is refused with status 2.
    expectOk(pocket({"reg", "get", "HKCU\\Ansi", "v"}), "\xC3\x8F\xC3\xA8\n"); // Windows-1252
    expectOk(pocket({"reg", "import", "--codepage", "1251", file.string()}), "");
    expectOk(pocket({"reg", "get", "HKCU\\Ansi", "v"}), "\xD0\x9F\xD0\xB8\n");
    expectError(pocket({"reg", "import", "--codepage", "77777", file.string()}), 2);
}

// Device paths match without regard to case: the file is put as Hello.txt and read back as
// HELLO.TXT and hello.txt.
TEST(PocketFiles, PutGetCatAttribListRemove) {
    PocketRunner pocket;
    auto host = pocket.dir() / "hello.txt";
    std::ofstream(host, std::ios::binary) << "hello device\n";
    expectOk(pocket({"fs", "put", host.string(), "\\Windows\\Hello.txt"}), "");
    expectOk(pocket({"fs", "cat", "\\windows\\HELLO.TXT"}), "hello device\n");
    auto back = pocket.dir() / "back.txt";
    expectOk(pocket({"fs", "get", "\\Windows\\hello.txt", back.string()}), "");
    // Reads the file that get wrote on the host, to check the content survived the round trip
    // unchanged.
    std::ifstream in(back, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "hello device\n");

    auto attrib = pocket({"fs", "attrib", "\\Windows\\Hello.txt"});
    EXPECT_EQ(attrib.status, 0);
    // rfind with start position 0 is a starts-with test: the attributes must begin with "0x".
    EXPECT_EQ(attrib.out.rfind("0x", 0), 0u) << attrib.out;
    auto dirAttrib = pocket({"fs", "attrib", "\\Windows"});
    EXPECT_NE(dirAttrib.out.find("DIRECTORY"), std::string::npos) << dirAttrib.out;

    auto ls = pocket({"fs", "ls", "\\Windows"});
    EXPECT_EQ(ls.status, 0) << ls.err;
    EXPECT_NE(ls.out.find("Hello.txt"), std::string::npos) << ls.out;
    // The ROM holds the device's files and nothing of the build that laid it out.
    auto root = pocket({"fs", "ls", "\\"});
    EXPECT_EQ(root.status, 0) << root.err;
    EXPECT_NE(root.out.find("Windows"), std::string::npos) << root.out;
    // The root listing must hold none of the build's own files.
    for (const char* stray : {"CMakeFiles", "cmake_install.cmake", "Makefile", "CTestTestfile"})
        EXPECT_EQ(root.out.find(stray), std::string::npos) << root.out;

    expectOk(pocket({"fs", "rm", "\\Windows\\Hello.txt"}), "");
    // Once removed, the file is missing to cat and to a second rm, both status 1. A missing host
    // file for put is status 2 instead.
    expectError(pocket({"fs", "cat", "\\Windows\\Hello.txt"}), 1);
    expectError(pocket({"fs", "rm", "\\Windows\\Hello.txt"}), 1);
    expectError(pocket({"fs", "put", (pocket.dir() / "missing").string(), "\\x"}), 2);
}

// Two symbolic links point at the victim file. After both gets, the targets must be ordinary files
// holding the device data, and the victim must still say "victim".
TEST(PocketFiles, GetWritesNoHostFileThroughAPlantedLink) {
    PocketRunner pocket;
    auto host = pocket.dir() / "data.txt";
    std::ofstream(host, std::ios::binary) << "device data";
    expectOk(pocket({"fs", "put", host.string(), "\\data.txt"}), "");
    auto victim = pocket.dir() / "victim";
    std::ofstream(victim) << "victim";
    // A link at the name a temporary file once had, and a link as the target itself: the
    // target becomes a file of its own, what the links point at stays as it was.
    auto out = pocket.dir() / "out.txt";
    // The link sits at out.txt's name plus ".pocket-tmp". If get wrote through that name, it would
    // overwrite the victim.
    std::filesystem::create_symlink(victim, pocket.dir() / "out.txt.pocket-tmp");
    expectOk(pocket({"fs", "get", "\\data.txt", out.string()}), "");
    auto linked = pocket.dir() / "linked.txt";
    std::filesystem::create_symlink(victim, linked);
    expectOk(pocket({"fs", "get", "\\data.txt", linked.string()}), "");
    // Both targets are checked the same way: no longer a link, and holding exactly the device's
    // bytes.
    for (const auto& file : {out, linked}) {
        EXPECT_FALSE(std::filesystem::is_symlink(file));
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "device data");
    }
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim");
    // No temporary file is left beside the targets.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pocket.dir()),
                            std::filesystem::directory_iterator()),
              6);
}

// Input that pocket would read without end, or that is no file, is refused with one line
// naming it, before anything changes.
TEST(PocketDevice, InputsAreBoundedAndFoldersNamed) {
    // The folder used as bad input is the test's own working folder, which always exists.
    PocketRunner pocket;
    expectOk(pocket({"init"}), "");
    const std::string folder = pocket.dir().string();
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"reg", "import", "/dev/zero"}, "larger than 64 MiB"},
        {{"reg", "import", folder}, "is a folder"},
        {{"fs", "put", folder, "\\x"}, "is a folder"},
        {{"run", "--script", "/dev/zero", "YqVGA"}, "larger than 4 MiB"},
        {{"run", "--script", folder, "YqVGA"}, "is a folder"},
    };
    // Each case must fail with status 2, on one line, and contain its phrase. /dev/zero never
    // ends, so it can only pass by hitting the size limit rather than reading forever.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        auto r = pocket(c.args);
        expectError(r, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // raw is used because the runner would otherwise add a non-empty --device of its own.
    auto r = PocketRunner::raw({"--device", "", "init"});
    expectError(r, 2);
    EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
}

TEST(PocketDevice, SecondPocketOnTheSameDeviceFailsNamingTheHolder) {
    PocketRunner pocket;
    expectOk(pocket({"init"}), "");
    // The test itself takes an exclusive, non-blocking lock on the device's lock file, so it
    // becomes the holder.
    int fd = ::open((pocket.device() / "lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // The file is truncated before the write, so no older content trails "4242\n". pocket must
    // then report that text in its one-line error.
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ASSERT_EQ(::pwrite(fd, "4242\n", 5, 0), 5);
    auto r = pocket({"reg", "get", "HKCU\\ControlPanel\\Sip", "MenuBarHeight"});
    expectError(r, 2);
    EXPECT_NE(r.err.find("4242"), std::string::npos) << r.err;
    ::close(fd);
    expectOk(pocket({"reg", "get", "HKCU\\ControlPanel\\Sip", "MenuBarHeight"}), "52\n");
}

// init --force on a device folder clears its registry, so a value set before it is gone
// afterwards.
TEST(PocketDevice, InitForceWipesOnlyADeviceFolder) {
    PocketRunner pocket;
    expectOk(pocket({"reg", "set", "--dword", "1", "HKCU\\Gone", "v"}), "");
    expectOk(pocket({"init", "--force"}), "");
    expectError(pocket({"reg", "get", "HKCU\\Gone", "v"}), 1);

    // A user's folder is neither used as a device (which would fill it with device files) nor
    // wiped, whatever ran on it before.
    auto notDevice = pocket.dir() / "precious";
    std::filesystem::create_directories(notDevice);
    std::ofstream(notDevice / "keep.txt") << "keep";
    // A folder that is not a device is refused for an ordinary command as well as for init
    // --force, both with status 2.
    expectError(PocketRunner::raw({"--device", notDevice.string(), "reg", "get",
                                   "HKCU\\ControlPanel\\Sip", "MenuBarHeight"}),
                2);
    auto r = PocketRunner::raw({"--device", notDevice.string(), "init", "--force"});
    expectError(r, 2);
    EXPECT_TRUE(std::filesystem::exists(notDevice / "keep.txt"));
    // Exactly one entry, keep.txt, shows pocket neither added device files to the folder nor
    // removed anything.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(notDevice),
                            std::filesystem::directory_iterator()),
              1);

    // A link planted in a device folder: one line, and the device is not used.
    std::filesystem::remove_all(pocket.device() / "tmp");
    // create_symlink fails if the path exists, so the device's tmp folder is removed first. The
    // link then points at the user folder.
    std::filesystem::create_symlink(notDevice, pocket.device() / "tmp");
    r = pocket({"reg", "get", "HKCU\\ControlPanel\\Sip", "MenuBarHeight"});
    expectError(r, 2);
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
}

// A bare program name is looked up as \Windows\<name>.exe, and the error names that full path.
// "run" with no program is also a usage error.
TEST(PocketRun, MissingProgramIsAUsageError) {
    PocketRunner pocket;
    auto r = pocket({"run", "NoSuchProgram"});
    expectError(r, 2);
    EXPECT_NE(r.err.find("\\Windows\\NoSuchProgram.exe"), std::string::npos) << r.err;
    expectError(pocket({"run"}), 2);
}

} // namespace

namespace {

// Before each test, the fixture copies runprobe.exe from the build's module folder onto the
// device. Each test gets a new device, because gtest builds a fresh fixture per test.
class PocketRunProgram : public ::testing::Test {
protected:
    void SetUp() override {
        auto module = std::string(POCKET_TEST_MODULES) + "/runprobe.exe";
        auto r = pocket({"fs", "put", module, "\\Windows\\runprobe.exe"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    PocketRunner pocket;
};

// The program can be named without .exe, in any case, or by full path. The run's status stays 0
// whatever code the program returned. Only a timeout changes it, to 124, with "timeout" as the
// closing line.
TEST_F(PocketRunProgram, ClosingLineTellsHowTheRunEnded) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
    } cases[] = {
        {{"run", "runprobe", "exit", "7"}, 0, "exited 7\n"},
        {{"run", "RUNPROBE.EXE", "exit", "-3"}, 0, "exited -3\n"},
        {{"run", "\\Windows\\runprobe.exe", "exit", "0"}, 0, "exited 0\n"},
        {{"run", "runprobe", "reset"}, 0, "soft reset\n"},
        {{"run", "--reset-fails", "runprobe", "reset"}, 0, "exited 99\n"},
        {{"run", "--timeout", "0.5", "runprobe", "hang"}, 124, "timeout\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        auto r = pocket(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// Arguments after the program name reach it joined by single spaces, with no quoting. So "a b" and
// "c" arrive as "a b c", and leading and trailing spaces survive. Options like --timeout placed
// after the program name pass through to it and are not read by pocket.
TEST_F(PocketRunProgram, ArgumentsReachTheProgramAsGiven) {
    struct Case {
        std::vector<std::string> args;
        const char* commandLine;
    } cases[] = {
        {{"  -RESET  "}, "  -RESET  \n"},
        {{"--timeout", "5", "-x"}, "--timeout 5 -x\n"},
        {{}, "\n"},
        {{"a b", "c"}, "a b c\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        std::vector<std::string> args = {"run", "runprobe"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = pocket(args);
        EXPECT_EQ(r.out, "exited 0\n") << r.err;
        // runprobe stores the command line it received in the registry, and a second pocket reads
        // it back from there.
        expectOk(pocket({"reg", "get", "HKCU\\Software\\RunProbe", "CommandLine"}), c.commandLine);
    }
}

} // namespace

namespace {

// The shot writes a PNG file. Its header is checked: the 8-byte signature, then width and height
// as big-endian 32-bit words at offsets 16 and 20 inside the IHDR chunk.
TEST(PocketShot, WritesThePanelAsA480By640Png) {
    PocketRunner pocket;
    auto file = pocket.dir() / "panel.png";
    expectOk(pocket({"shot", file.string()}), "");
    std::ifstream in(file, std::ios::binary);
    std::string head(24, '\0');
    in.read(head.data(), 24);
    ASSERT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](int at) {
        // Each byte is cast to unsigned char so that a byte of 0x80 or more is not sign-extended
        // before the shift.
        return (unsigned char)head[at] << 24 | (unsigned char)head[at + 1] << 16 |
               (unsigned char)head[at + 2] << 8 | (unsigned char)head[at + 3];
    };
    EXPECT_EQ(be32(16), 480);
    EXPECT_EQ(be32(20), 640);
    // A target in a folder that does not exist is a usage error, status 2.
    expectError(pocket({"shot", (pocket.dir() / "no" / "such" / "dir.png").string()}), 2);
}

} // namespace
