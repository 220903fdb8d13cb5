/*
 * Builds one ShellSettings value from the display object and the registry. Each registry value is
 * checked against a range and replaced by a fallback when it is missing or out of range. The small
 * helpers turn an optional DWORD into a DPI, a font height or a bold flag, and read applies them.
 * fontPixels converts a stored height to pixels, rounding to the nearest pixel.
 */
#include "device/shell/ShellSettings.h"

#include <algorithm>
#include <optional>

#include "device/core/Text.h"
#include "device/display/Display.h"
#include "device/registry/Registry.h"
#include "device/shell/ShellMetrics.h"
#include "platform/registry.h"

namespace device {

namespace {

// The shell takes any 4-byte value, whatever its type.
std::optional<DWORD> readDword(Registry& registry, HKEY root, const char16_t* path,
                               const char16_t* name) {
    return registry.readDword(root, path, name, false);
}

// A DPI the shell lays out with: 48 (a quarter-VGA theme at 96) up to 384.
int dpiOr(std::optional<DWORD> value, int fallback) {
    // Out-of-range values such as 40 or 400 are not clamped: they give the fallback.
    return value && *value >= 48 && *value <= 384 ? static_cast<int>(*value) : fallback;
}

// A font height in hundredths of a point: 2 to 72 points.
int fontHeightOr(std::optional<DWORD> value, int fallback) {
    return value && *value >= 200 && *value <= 7200 ? static_cast<int>(*value) : fallback;
}

bool boldOr(std::optional<DWORD> value, bool fallback) {
    // Any value that is present decides, with no range check: 600 and above count as bold, so 700
    // is bold and 400 is regular.
    return value ? *value >= 600 : fallback;
}

std::u16string readOwnerName(Registry& registry) {
    HKEY key;
    // A missing key or value, or a value not of type REG_SZ, gives an empty name, which the Today
    // screen leaves out.
    if (registry.openKey(HKEY_CURRENT_USER, u"ControlPanel\\Owner", key) != ERROR_SUCCESS)
        return {};
    char16_t buffer[128] = {};
    // The size leaves room for one char16_t, so the buffer's last element stays zero even when the
    // stored string fills the rest.
    DWORD type = 0, size = sizeof buffer - sizeof(char16_t);
    LONG result = registry.queryValue(key, u"Name", &type, reinterpret_cast<BYTE*>(buffer), &size);
    registry.closeKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return {};
    // The query reports size in bytes; it is turned into characters, and the view stops at the
    // first NUL within that length.
    return std::u16string(viewUpToNul(buffer, size / sizeof(char16_t)));
}

} // namespace

ShellSettings ShellSettings::read(Registry& registry, const Display& display) {
    ShellSettings s;
    s.logicalDpi = static_cast<int>(display.logicalDpi());
    s.menuBarHeight = ShellMetrics::menuBarHeight(display);
    auto today = readDword(registry, HKEY_CURRENT_USER, u"Software\\Microsoft\\Today", u"DPI");
    // The fallbacks chain: a missing Today DPI takes the logical DPI, and a missing watermark DPI
    // takes the Today DPI.
    s.todayDpi = dpiOr(today, s.logicalDpi);
    s.watermarkDpi = dpiOr(
        readDword(registry, HKEY_CURRENT_USER, u"Software\\Microsoft\\Today", u"WatermarkDPI"),
        s.todayDpi);
    s.systemFontHeight =
        fontHeightOr(readDword(registry, HKEY_LOCAL_MACHINE, u"System\\GDI\\SysFnt", u"Ht"), 900);
    s.systemFontBold =
        boldOr(readDword(registry, HKEY_LOCAL_MACHINE, u"System\\GDI\\SysFnt", u"Wt"), false);
    s.barFontHeight = fontHeightOr(
        readDword(registry, HKEY_LOCAL_MACHINE, u"System\\GWE\\Menu\\BarFnt", u"Ht"), 800);
    s.barFontBold =
        boldOr(readDword(registry, HKEY_LOCAL_MACHINE, u"System\\GWE\\Menu\\BarFnt", u"Wt"), true);
    s.rotation = static_cast<int>(display.rotationAngle());
    s.ownerName = readOwnerName(registry);
    return s;
}

int ShellSettings::fontPixels(int height, int dpi) {
    // Adding 3600, half of 7200, rounds to the nearest pixel. 900 at 192 DPI gives (172800 + 3600)
    // / 7200 = 24, and 800 at 96 DPI gives 80400 / 7200 = 11; anything under 6 becomes 6.
    return std::max(6, (height * dpi + 3600) / 7200);
}

} // namespace device
