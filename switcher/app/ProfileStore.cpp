#include "switcher/app/ProfileStore.h"

#include <iterator>

#include "switcher/app/RegKeyHolder.h"

namespace {

struct DwordDefault {
    LPCWSTR name;
    DWORD value;
};

// Written on first start, in this order.
constexpr DwordDefault kFontDefaults[] = {
    {u"SystemFontSE", 900}, {u"SystemFontYQ", 1350}, {u"MenuFontSE", 800}, {u"MenuFontYQ", 1200},
    {u"cyHScrlSE", 13},     {u"cyHScrlYQ", 19},      {u"cxVScrlSE", 13},   {u"cxVScrlYQ", 19},
    {u"MinThumbSE", 13},    {u"MinThumbYQ", 19},     {u"BarBoldYQ", 1},    {u"BarBoldSE", 1},
    {u"SysBoldYQ", 0},      {u"SysBoldSE", 0},
};

// Put back on every start when they cannot be read as four bytes.
constexpr DwordDefault kFlagDefaults[] = {
    {u"BarBoldYQ", 1},
    {u"BarBoldSE", 1},
    {u"SysBoldYQ", 0},
    {u"SysBoldSE", 0},
};
constexpr DwordDefault kMiscDefaults[] = {
    {u"RotationSE", 0},
    {u"RotationYQ", 0},
    {u"QVGATheme", 0},
};

void RestoreUnreadable(RegKeyHolder& key, const DwordDefault* first, const DwordDefault* last) {
    for (auto* item = first; item != last; ++item) {
        DWORD value = 0;
        if (key.ReadDword(item->name, value) != ERROR_SUCCESS)
            key.WriteDword(item->name, item->value);
    }
}

} // namespace

void InitProfileStore() {
    RegKeyHolder key;
    if (key.Open(HKEY_LOCAL_MACHINE, kStoreKey) == ERROR_SUCCESS) {
        key.Close();
    } else {
        key.Close();
        key.Create(HKEY_LOCAL_MACHINE, kStoreKey);
        key.Close();

        key.Create(HKEY_LOCAL_MACHINE, kFontsKey);
        key.WriteString(u"FontArraySE", u"500,600,650,800,1000");
        key.WriteString(u"FontArrayYQ", u"750,900,1000,1200,1500");
        for (const auto& item : kFontDefaults)
            key.WriteDword(item.name, item.value);
        key.Close();

        key.Create(HKEY_LOCAL_MACHINE, kRegistryKey);
        key.Close();
    }

    key.Create(HKEY_LOCAL_MACHINE, kFontsKey);
    RestoreUnreadable(key, std::begin(kFlagDefaults), std::end(kFlagDefaults));
    key.Close();

    key.Create(HKEY_LOCAL_MACHINE, kMiscKey);
    RestoreUnreadable(key, std::begin(kMiscDefaults), std::end(kMiscDefaults));
    key.Close();
}
