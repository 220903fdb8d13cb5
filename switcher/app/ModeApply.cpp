#include "switcher/app/ModeApply.h"

#include <string>

#include "switcher/app/BranchSwap.h"
#include "switcher/app/FileSwap.h"
#include "switcher/app/ListText.h"
#include "switcher/app/ProfileStore.h"
#include "switcher/app/RegKeyHolder.h"
#include "switcher/app/SwitchRecord.h"

namespace {

constexpr DWORD kBoldWeight = 700;
constexpr DWORD kNormalWeight = 400;

struct ModeNumbers {
    DWORD menuBarHeight;
    DWORD todayDpi;      // halved for a theme made for quarter VGA
    DWORD logicalPixels; // both directions
};

ModeNumbers NumbersOf(Mode mode) {
    return mode == Mode::SE ? ModeNumbers{52, 192, 192} : ModeNumbers{26, 96, 96};
}

// Reads the target mode's profile value; false when it cannot be read.
bool ReadProfile(const RegKeyHolder& key, LPCWSTR name, Mode mode, DWORD& value) {
    return key.ReadDword(ProfileName(name, mode).c_str(), value) == ERROR_SUCCESS;
}

void CopyProfileValue(const RegKeyHolder& profile, LPCWSTR profileName, Mode mode,
                      RegKeyHolder& system, LPCWSTR systemName) {
    DWORD value = 0;
    if (ReadProfile(profile, profileName, mode, value))
        system.WriteDword(systemName, value);
}

void WriteWeight(const RegKeyHolder& profile, LPCWSTR flagName, Mode mode, RegKeyHolder& system) {
    DWORD bold = 0;
    if (ReadProfile(profile, flagName, mode, bold))
        system.WriteDword(u"Wt", bold ? kBoldWeight : kNormalWeight);
}

void WriteMenuFont(const RegKeyHolder& fonts, Mode mode, RegKeyHolder& system) {
    CopyProfileValue(fonts, kProfileMenuFont, mode, system, u"Ht");
    WriteWeight(fonts, kProfileBarBold, mode, system);
}

std::u16string ReadList(LPCWSTR keyPath, LPCWSTR name) {
    RegKeyHolder key;
    key.Open(HKEY_LOCAL_MACHINE, keyPath);
    std::u16string text = ReadListText(key, name);
    key.Close();
    return text;
}

// The steps of a switch as its record counts them. The system writes and the saving of the
// branches are one step: they only read the live branches, so doing them again is harmless
// until the restore begins. The restore merges the same backups again when repeated. The file
// exchange records its own position.
constexpr DWORD kStepSystemAndSave = 0;
constexpr DWORD kStepRestore = 1;
constexpr DWORD kStepFiles = 2; // + 3 * entry + steps of that entry done

void SwapPhase(SwitchRecord record) {
    const Mode target = record.target;
    const Mode left = OtherMode(target);
    const std::u16string branches = ReadList(kRegistryKey, kBranchesArray);
    if (record.step <= kStepSystemAndSave) {
        SwapBranches(branches, ModeWord(left), true);
        record.step = kStepRestore;
        WriteSwitchRecord(record);
    }
    if (record.step <= kStepRestore) {
        SwapBranches(branches, ModeWord(target), false);
        record.step = kStepFiles;
        WriteSwitchRecord(record);
    }
    const DWORD filesDone = record.step - kStepFiles;
    const std::u16string files = ReadList(kFilesKey, kFilesArray);
    SwapFiles(files, BackupExtension(left), BackupExtension(target),
              FileSwapPosition{filesDone / 3, filesDone % 3}, [&](FileSwapPosition reached) {
                  record.step = kStepFiles + 3 * reached.entry + reached.stepsDone;
                  WriteSwitchRecord(record);
              });
}

void WriteSystem(Mode target);

// Runs a switch from the step its record holds and removes the record after its last write.
// Past the first step the system writes are all done, and a restored branch may have written
// over one of them since, as in a switch that runs through: they are not done again.
void RunSwitch(const SwitchRecord& record) {
    if (record.step <= kStepSystemAndSave)
        WriteSystem(record.target);
    if (record.swap)
        SwapPhase(record);
    ClearSwitchRecord();
}

} // namespace

void ApplyMode(Mode target, bool swap) {
    // Recorded before the first write: a switch cut short anywhere is completed by the next
    // start (CompleteInterruptedSwitch), never mistaken for one that has happened.
    const SwitchRecord record{target, swap, kStepSystemAndSave};
    WriteSwitchRecord(record);
    RunSwitch(record);
}

void CompleteInterruptedSwitch() {
    if (auto record = ReadSwitchRecord())
        RunSwitch(*record);
}

namespace {

// The target mode's profile into the system registry, in the order of its writes; each write
// takes the same value when done again.
void WriteSystem(Mode target) {
    const ModeNumbers numbers = NumbersOf(target);

    RegKeyHolder fonts;
    RegKeyHolder misc;
    fonts.Open(HKEY_LOCAL_MACHINE, kFontsKey);
    misc.Open(HKEY_LOCAL_MACHINE, kMiscKey);

    // One holder for the system keys, closed before each open: a key that does not open
    // leaves it empty and the writes meant for that key go nowhere.
    RegKeyHolder system;
    if (system.Open(HKEY_CURRENT_USER, u"\\ControlPanel\\Sip") == ERROR_SUCCESS)
        system.WriteDword(u"MenuBarHeight", numbers.menuBarHeight);
    system.Close();

    if (system.Open(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\Today") == ERROR_SUCCESS) {
        DWORD qvgaTheme = 0;
        if (misc.ReadDword(kQvgaTheme, qvgaTheme) == ERROR_SUCCESS) {
            const DWORD dpi = qvgaTheme ? numbers.todayDpi / 2 : numbers.todayDpi;
            system.WriteDword(u"DPI", dpi);
            system.WriteDword(u"WatermarkDPI", dpi);
        }
    }
    system.Close();

    if (system.Open(HKEY_LOCAL_MACHINE, u"\\Drivers\\Display\\GPE") == ERROR_SUCCESS) {
        system.WriteDword(u"LogicalPixelsX", numbers.logicalPixels);
        system.WriteDword(u"LogicalPixelsY", numbers.logicalPixels);
    }
    system.Close();

    if (system.Open(HKEY_LOCAL_MACHINE, u"\\System\\GDI\\SysFnt") == ERROR_SUCCESS) {
        CopyProfileValue(fonts, kProfileSystemFont, target, system, u"Ht");
        WriteWeight(fonts, kProfileSysBold, target, system);
    }
    system.Close();

    if (system.Open(HKEY_LOCAL_MACHINE, u"\\System\\GWE\\Menu\\BarFnt") == ERROR_SUCCESS)
        WriteMenuFont(fonts, target, system);
    system.Close();

    if (system.Open(HKEY_LOCAL_MACHINE, u"\\System\\GWE\\Menu\\PopFnt") == ERROR_SUCCESS)
        WriteMenuFont(fonts, target, system);
    system.Close();

    if (system.Open(HKEY_LOCAL_MACHINE, u"\\System\\GWE") == ERROR_SUCCESS) {
        CopyProfileValue(fonts, kProfileVScrollWidth, target, system, u"cxVScr");
        CopyProfileValue(fonts, kProfileHScrollHeight, target, system, u"cyHScr");
        CopyProfileValue(fonts, kProfileMinThumb, target, system, u"cyThMin");
    }
    system.Close();

    if (system.Open(HKEY_LOCAL_MACHINE, u"\\System\\GDI\\ROTATION") == ERROR_SUCCESS) {
        // Orientation codes 0..3 (portrait, right-handed, left-handed, upside-down) as angles;
        // "no orientation chosen" (-1) and anything else keep the angle there is.
        constexpr DWORD kAngles[] = {0, 90, 270, 180};
        DWORD rotation = 0;
        if (ReadProfile(misc, kProfileRotation, target, rotation) && rotation < 4)
            system.WriteDword(u"Angle", kAngles[rotation]);
    }
    system.Close();

    // The swap copies whole branches, possibly ones below the store; hold none of its keys
    // meanwhile.
    fonts.Close();
    misc.Close();
}

} // namespace
