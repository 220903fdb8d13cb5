/*
 * Keeps the switcher's profile values in the registry, naming each one by appending the mode's
 * suffix. InitProfileStore treats a missing store key as the first start and writes the font
 * arrays, every font default and an empty backup key. On every start it then rewrites only those
 * bold flags, rotations and theme flag that fail to read.
 */
#include "switcher/app/ProfileStore.h"

#include <iterator>

#include "switcher/app/RegKeyHolder.h"

namespace {

struct DwordDefault {
    LPCWSTR name;
    Mode mode;
    DWORD value;
};

// Written on first start, in this order.
constexpr DwordDefault kFontDefaults[] = {
    {kProfileSystemFont, Mode::SE, 900},   {kProfileSystemFont, Mode::YQ, 1350},
    {kProfileMenuFont, Mode::SE, 800},     {kProfileMenuFont, Mode::YQ, 1200},
    {kProfileHScrollHeight, Mode::SE, 13}, {kProfileHScrollHeight, Mode::YQ, 19},
    {kProfileVScrollWidth, Mode::SE, 13},  {kProfileVScrollWidth, Mode::YQ, 19},
    {kProfileMinThumb, Mode::SE, 13},      {kProfileMinThumb, Mode::YQ, 19},
    {kProfileBarBold, Mode::YQ, 1},        {kProfileBarBold, Mode::SE, 1},
    {kProfileSysBold, Mode::YQ, 0},        {kProfileSysBold, Mode::SE, 0},
};

// Put back on every start when they cannot be read as four bytes.
constexpr DwordDefault kFlagDefaults[] = {
    {kProfileBarBold, Mode::YQ, 1},
    {kProfileBarBold, Mode::SE, 1},
    {kProfileSysBold, Mode::YQ, 0},
    {kProfileSysBold, Mode::SE, 0},
};
constexpr DwordDefault kRotationDefaults[] = {
    {kProfileRotation, Mode::SE, 0},
    {kProfileRotation, Mode::YQ, 0},
};

// Only a failed ReadDword leads to a write, so a value the user changed survives. Each item of the
// range is checked on its own.
void RestoreUnreadable(RegKeyHolder& key, const DwordDefault* first, const DwordDefault* last) {
    for (auto* item = first; item != last; ++item) {
        const std::u16string name = ProfileName(item->name, item->mode);
        DWORD value = 0;
        if (key.ReadDword(name.c_str(), value) != ERROR_SUCCESS)
            key.WriteDword(name.c_str(), item->value);
    }
}

} // namespace

std::u16string ProfileName(LPCWSTR name, Mode mode) {
    return std::u16string(name) + ModeSuffix(mode);
}

void InitProfileStore() {
    RegKeyHolder key;
    // Only the store key decides the first start: when it is present, a missing Fonts key gets at
    // most its four bold flags below, not the metrics or font arrays.
    if (key.Open(HKEY_LOCAL_MACHINE, kStoreKey) == ERROR_SUCCESS) {
        key.Close();
    } else {
        // The holder is closed before each reuse so that it holds one key at a time.
        key.Close();
        key.Create(HKEY_LOCAL_MACHINE, kStoreKey);
        key.Close();

        key.Create(HKEY_LOCAL_MACHINE, kFontsKey);
        key.WriteString(ProfileName(kProfileFontArray, Mode::SE).c_str(), u"500,600,650,800,1000");
        key.WriteString(ProfileName(kProfileFontArray, Mode::YQ).c_str(),
                        u"750,900,1000,1200,1500");
        for (const auto& item : kFontDefaults)
            key.WriteDword(ProfileName(item.name, item.mode).c_str(), item.value);
        key.Close();

        key.Create(HKEY_LOCAL_MACHINE, kRegistryKey);
        key.Close();
    }

    key.Create(HKEY_LOCAL_MACHINE, kFontsKey);
    RestoreUnreadable(key, std::begin(kFlagDefaults), std::end(kFlagDefaults));
    key.Close();

    key.Create(HKEY_LOCAL_MACHINE, kMiscKey);
    RestoreUnreadable(key, std::begin(kRotationDefaults), std::end(kRotationDefaults));
    DWORD theme = 0;
    // A theme flag of 0 is the default, so the Today DPI written later is the mode's full value.
    if (key.ReadDword(kQvgaTheme, theme) != ERROR_SUCCESS)
        key.WriteDword(kQvgaTheme, 0);
    key.Close();
}
