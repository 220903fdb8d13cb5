#pragma once

// The switcher's persistent settings under HKEY_LOCAL_MACHINE: a profile per mode (font and
// scroll-bar metrics, rotation), the theme flag, and the lists of branches and files to swap.

#include "platform/types.h"

inline constexpr WCHAR kStoreKey[] = u"\\Software\\Yq\\VGA";
inline constexpr WCHAR kFontsKey[] = u"\\Software\\Yq\\VGA\\Fonts";
inline constexpr WCHAR kMiscKey[] = u"\\Software\\Yq\\VGA\\Misc";
inline constexpr WCHAR kRegistryKey[] = u"\\Software\\Yq\\VGA\\Registry";
inline constexpr WCHAR kFilesKey[] = u"\\Software\\Yq\\VGA\\Files";

inline constexpr WCHAR kBranchesArray[] = u"BranchesArray";
inline constexpr WCHAR kFilesArray[] = u"FilesArray";

// Creates the store with its defaults on first start; on every start puts back the bold
// flags and the Misc values that cannot be read. Failures are silent.
void InitProfileStore();
