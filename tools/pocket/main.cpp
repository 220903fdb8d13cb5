// pocket: boots the virtual device, runs and automates its programs, edits its registry and
// files.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "device/display/PanelPng.h"
#include "device/system/DeviceFolder.h"
#include "tools/pocket/FsCommands.h"
#include "tools/pocket/RegCommands.h"
#include "tools/pocket/RunCommand.h"
#include "tools/pocket/Session.h"
#include "tools/pocket/ViewCommand.h"

using namespace pocket;

namespace {

// Runs for `init`: with --force the device folder is wiped first, then a Session is opened and
// dropped again, so the boot that Session performs is all this command does.
int initDevice(const GlobalOptions& global, bool force) {
    if (force) {
        // Only a marked device folder is wiped, under its lock, which the boot below takes
        // over: no other pocket boots the device half wiped, or between the wipe and the boot.
        try {
            device::DeviceFolder::wipe(deviceFolder(global));
        } catch (const device::DeviceError& e) {
            // A wipe that is refused, such as one of a folder without the device's mark, is
            // reported as a usage error rather than an internal failure.
            throw CommandError(kExitUsage, e.what());
        }
    }
    // The Session is never used after it is built. Building it boots the device, as the comment
    // above says, and it is destroyed on return.
    Session session(global);
    return kExitOk;
}

// What `run --help` lists after its options: the steps of an automation script.
constexpr const char* kScriptSteps =
    R"(Script steps (one a line, # comments, strings in double quotes, "" for a quote):
  wait "CAPTION"             expect text ID "TEXT"       expect items ID "A" "B" ...
  expect enabled|disabled|checked|unchecked|focus ID     expect message "TEXT"
  tap ID    spin ID up|down    type ID "TEXT"    key NAME    select ID "ENTRY"
  tab "CAPTION"    ok    cancel    shot FILE.png    suspend    resume    sleep MS
  expect lcd vga|qvga        the LCD controller's state now
  wait lcd vga|qvga          until the LCD controller is in that state
  popup "TEXT"    dismiss    the shell's notification bubble over the panel's top
  launch PROGRAM [ARGS...]   start another program; run still follows its own
  menu "LABEL"               tap that button on the foreground window's menu bar
  key names: ENTER ESC TAB UP DOWN LEFT RIGHT SPACE BACKSPACE DELETE, or one character;
  type ID "" empties the field)";

} // namespace

// Parsing only records which command was asked for. Each subcommand's callback stores a lambda in
// action, and that lambda runs after parse returns, so every parse error is reported before any
// Session touches the device folder.
int main(int argc, char** argv) {
    CLI::App app{"pocket: boots the virtual handheld, runs its programs, edits its registry "
                 "and files"};
    // Exactly one subcommand is required, so a bare `pocket` or `pocket a b` fails at parse time.
    app.require_subcommand(1);
    GlobalOptions global;
    app.add_option("--device", global.device,
                   "device folder (default: $POCKET_DEVICE, else "
                   "$XDG_DATA_HOME/pocket/device)")
        // An empty name is a mistake, never the default folder.
        ->check([](const std::string& folder) {
            // A CLI11 check passes on an empty string and fails with the text it returns, so
            // `--device ""` is rejected with that message.
            return folder.empty() ? std::string("an empty device folder name") : std::string();
        });
    app.add_option("--rom", global.rom, "ROM image folder (default: rom beside pocket)");

    int status = kExitOk;
    std::function<int()> action;

    auto* init = app.add_subcommand("init", "create the device (first boot)");
    bool force = false;
    init->add_flag("--force", force, "wipe the device first");
    // The inner lambda captures global and force by reference. They live in main's frame until
    // action runs after parsing, so it sees the parsed values.
    init->callback([&] { action = [&] { return initDevice(global, force); }; });

    auto* reg = app.add_subcommand("reg", "read and edit the registry");
    reg->require_subcommand(1);
    // All reg subcommands bind their positionals to these same strings, which works because only
    // one subcommand's callback runs.
    std::string key, value, file;
    // std::optional tells an omitted positional apart from an empty one, for example `reg delete
    // KEY` against `reg delete KEY ""`.
    std::optional<std::string> optKey, optValue;
    RegSetData setData;

    auto* regGetCmd = reg->add_subcommand("get", "print one value");
    regGetCmd->add_option("KEY", key)->required();
    regGetCmd->add_option("VALUE", value)->required();
    regGetCmd->callback([&] {
        action = [&] {
            Session s(global);
            return regGet(s, key, value);
        };
    });

    auto* regSetCmd = reg->add_subcommand("set", "write one value, creating missing keys");
    regSetCmd->add_option("--dword", setData.dword, "unsigned 32-bit number, decimal or 0x hex");
    regSetCmd->add_option("--sz", setData.sz, "text");
    regSetCmd->add_option("--hex", setData.hex, "bytes as .reg writes them: 00,01,ff");
    regSetCmd->add_option("--type", setData.type, "value type with --hex (default REG_BINARY)");
    regSetCmd->add_option("KEY", key)->required();
    regSetCmd->add_option("VALUE", value)->required();
    regSetCmd->callback([&] {
        action = [&] {
            Session s(global);
            return regSet(s, key, value, setData);
        };
    });

    auto* regDeleteCmd = reg->add_subcommand("delete", "delete a key with its subtree, or a value");
    regDeleteCmd->add_option("KEY", key)->required();
    regDeleteCmd->add_option("VALUE", optValue);
    regDeleteCmd->callback([&] {
        action = [&] {
            Session s(global);
            return regDelete(s, key, optValue);
        };
    });

    auto* regExportCmd = reg->add_subcommand("export", "REGEDIT4 text of a subtree");
    regExportCmd->add_option("KEY", optKey);
    regExportCmd->callback([&] {
        action = [&] {
            Session s(global);
            return regExport(s, optKey);
        };
    });

    auto* regImportCmd = reg->add_subcommand("import", "merge a .reg file, all or nothing");
    regImportCmd->add_option("FILE", file)->required();
    // Zero stands for "not given"; the help text names 1252 as the code page used then.
    unsigned codePage = 0;
    regImportCmd->add_option("--codepage", codePage,
                             "Windows code page of a file without a byte-order mark that is not "
                             "UTF-8 (default 1252)");
    regImportCmd->callback([&] {
        action = [&] {
            // The code page is checked before the Session opens, so a bad --codepage fails without
            // booting the device.
            checkCodePage(codePage);
            Session s(global);
            return regImport(s, file, codePage);
        };
    });

    auto* fs = app.add_subcommand("fs", "list, read and write the device's files");
    fs->require_subcommand(1);
    std::string devPath, hostFile;
    // These fs commands share one shape, a Session and one device path returning a status, so they
    // are registered from a table instead of one block each.
    struct FsSimple {
        const char* name;
        const char* help;
        int (*fn)(Session&, const std::string&);
    };
    static constexpr FsSimple kSimple[] = {
        {"ls", "list a folder (or one file)", fsList},
        {"cat", "print a file", fsCat},
        {"attrib", "print the attribute word in hex and its flag names", fsAttrib},
        {"rm", "delete a file", fsRemove}};
    for (const auto& cmd : kSimple) {
        auto* sub = fs->add_subcommand(cmd.name, cmd.help);
        sub->add_option("DEVPATH", devPath)->required();
        // The function pointer is copied so that each callback captures its own table entry's
        // function by value, while devPath is still captured by reference and shared.
        auto fn = cmd.fn;
        sub->callback([&, fn] {
            action = [&, fn] {
                Session s(global);
                return fn(s, devPath);
            };
        });
    }
    auto* fsPutCmd = fs->add_subcommand("put", "copy a host file onto the device");
    fsPutCmd->add_option("HOSTFILE", hostFile)->required();
    fsPutCmd->add_option("DEVPATH", devPath)->required();
    fsPutCmd->callback([&] {
        action = [&] {
            Session s(global);
            return fsPut(s, hostFile, devPath);
        };
    });
    auto* fsGetCmd = fs->add_subcommand("get", "copy a device file to the host");
    fsGetCmd->add_option("DEVPATH", devPath)->required();
    fsGetCmd->add_option("HOSTFILE", hostFile)->required();
    fsGetCmd->callback([&] {
        action = [&] {
            Session s(global);
            return fsGet(s, devPath, hostFile);
        };
    });

    auto* shotCmd = app.add_subcommand("shot", "the panel as the LCD shows it, as a PNG file");
    shotCmd->add_option("FILE", hostFile, "FILE.png")->required();
    shotCmd->callback([&] {
        action = [&] {
            // s stays alive for the whole PNG write, although writePanelPng is given only the file
            // name and an error string.
            Session s(global);
            std::string error;
            if (!device::writePanelPng(hostFile, error))
                throw CommandError(kExitUsage, "cannot write " + hostFile + ": " + error);
            return kExitOk;
        };
    });

    auto* runCmd = app.add_subcommand("run", "boot, start PROGRAM, follow it to its end");
    RunOptions runOptions;
    runCmd->add_option("--script", runOptions.script, "automation script");
    runCmd->add_option(
        "--timeout", runOptions.timeoutSeconds,
        "seconds for the whole run, script steps and sleeps included (default 60; 0 or "
        "inf: none)");
    runCmd->add_flag("--reset-fails", runOptions.resetFails, "make the soft reset fail");
    runCmd->footer(kScriptSteps);
    // Everything from PROGRAM on belongs to the program, even what begins with "-".
    runCmd->prefix_command();
    runCmd->callback([&] {
        action = [&] {
            // For example, `pocket run notes -x f` leaves {"notes", "-x", "f"}, which gives
            // program "notes" and args {"-x", "f"}.
            auto rest = runCmd->remaining();
            if (rest.empty())
                throw CommandError(kExitUsage, "run: PROGRAM is required");
            runOptions.program = rest.front();
            runOptions.args.assign(rest.begin() + 1, rest.end());
            return run(global, runOptions);
        };
    });

    auto* viewCmd = app.add_subcommand(
        "view", "the panel in a window: the mouse is the stylus, the keyboard the device's keys, "
                "F12 writes pocket-shot-N.png, F9 suspends or resumes the device, the title shows "
                "the LCD state (VGA or QVGA), closing the window (or Ctrl+Q) powers off");
    ViewOptions viewOptions;
    // IsMember rejects any zoom other than 1 or 2 during parsing, before the viewer opens.
    viewCmd->add_option("--zoom", viewOptions.zoom, "window pixels per panel pixel: 1 or 2")
        ->check(CLI::IsMember({1, 2}));
    // For tests: start a program once the device is up and open the window when it is in front.
    viewCmd->add_option("--start", viewOptions.start)->group("");
    viewCmd->callback([&] { action = [&] { return view(global, viewOptions); }; });

    try {
        // Requests for help go through app.exit, which prints the help and returns CLI11's status
        // for it. Any other parse error becomes one "pocket:" line and kExitUsage.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "pocket: %s\n", e.what());
        return kExitUsage;
    }

    try {
        // An empty action (no callback ran) counts as a usage error instead of being called.
        status = action ? action() : kExitUsage;
    } catch (const CommandError& e) {
        // stdout is flushed before the message goes to stderr, so output the command had already
        // printed comes out ahead of the error when both streams share a terminal or file.
        std::fflush(stdout);
        std::fprintf(stderr, "pocket: %s\n", e.what());
        // A CommandError carries its own exit status, such as the kExitUsage thrown by `run`
        // without PROGRAM.
        return e.status();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "pocket: %s\n", e.what());
        // Any other exception escaping a command is reported the same way but always exits with
        // kExitUsage.
        return kExitUsage;
    }
    // On success the buffered output is flushed here too, before main returns the command's
    // status.
    std::fflush(stdout);
    return status;
}
