#pragma once

// The switcher's persistent settings under HKEY_LOCAL_MACHINE: a profile per mode (font and
// scroll-bar metrics, rotation), the theme flag, and the lists of branches and files to swap.

#include <string>

#include "platform/types.h"
#include "switcher/app/Mode.h"

inline constexpr WCHAR kStoreKey[] = u"\\Software\\Yq\\VGA";
inline constexpr WCHAR kFontsKey[] = u"\\Software\\Yq\\VGA\\Fonts";
inline constexpr WCHAR kMiscKey[] = u"\\Software\\Yq\\VGA\\Misc";
inline constexpr WCHAR kRegistryKey[] = u"\\Software\\Yq\\VGA\\Registry";
inline constexpr WCHAR kFilesKey[] = u"\\Software\\Yq\\VGA\\Files";

inline constexpr WCHAR kBranchesArray[] = u"BranchesArray";
inline constexpr WCHAR kFilesArray[] = u"FilesArray";

// The values each mode has a profile of: the name here plus the mode's suffix (ProfileName),
// as "SystemFontSE" and "SystemFontYQ". All in the Fonts key but the rotation, in Misc.
inline constexpr WCHAR kProfileFontArray[] = u"FontArray";   // text: the stylus font sizes
inline constexpr WCHAR kProfileSystemFont[] = u"SystemFont"; // font heights
inline constexpr WCHAR kProfileMenuFont[] = u"MenuFont";
inline constexpr WCHAR kProfileHScrollHeight[] = u"cyHScrl"; // scroll-bar metrics
inline constexpr WCHAR kProfileVScrollWidth[] = u"cxVScrl";
inline constexpr WCHAR kProfileMinThumb[] = u"MinThumb";
inline constexpr WCHAR kProfileBarBold[] = u"BarBold"; // bold flags
inline constexpr WCHAR kProfileSysBold[] = u"SysBold";
inline constexpr WCHAR kProfileRotation[] = u"Rotation"; // orientation code, Misc key
inline constexpr WCHAR kQvgaTheme[] = u"QVGATheme";      // Misc key, one for both modes

// The name of the mode's value of a profile.
std::u16string ProfileName(LPCWSTR name, Mode mode);

// Creates the store with its defaults on first start; on every start puts back the bold
// flags and the Misc values that cannot be read. Failures are silent.
void InitProfileStore();
