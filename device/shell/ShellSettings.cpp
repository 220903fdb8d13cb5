#include "device/shell/ShellSettings.h"

#include <algorithm>
#include <optional>

#include "device/registry/Registry.h"
#include "device/shell/ShellMetrics.h"
#include "device/system/Device.h"
#include "device/window/WindowSystem.h"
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
    return value && *value >= 48 && *value <= 384 ? static_cast<int>(*value) : fallback;
}

// A font height in hundredths of a point: 2 to 72 points.
int fontHeightOr(std::optional<DWORD> value, int fallback) {
    return value && *value >= 200 && *value <= 7200 ? static_cast<int>(*value) : fallback;
}

bool boldOr(std::optional<DWORD> value, bool fallback) {
    return value ? *value >= 600 : fallback;
}

} // namespace

ShellSettings ShellSettings::read(Device& device) {
    Registry& registry = device.registry();
    ShellSettings s;
    s.logicalDpi = device.windows().logicalDpi();
    s.menuBarHeight = ShellMetrics::menuBarHeight(device.windows());
    auto today = readDword(registry, HKEY_CURRENT_USER, u"Software\\Microsoft\\Today", u"DPI");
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
    auto angle = readDword(registry, HKEY_LOCAL_MACHINE, u"System\\GDI\\ROTATION", u"Angle");
    s.rotation =
        angle && (*angle == 90 || *angle == 180 || *angle == 270) ? static_cast<int>(*angle) : 0;
    return s;
}

int ShellSettings::fontPixels(int height, int dpi) {
    return std::max(6, (height * dpi + 3600) / 7200);
}

} // namespace device
