#pragma once

// Paths of files in the Windows folder, built in fixed buffers with bounded operations.

#include "platform/win32.h"

// A path buffer's size in wide characters, terminator included.
inline constexpr unsigned kPathChars = 256;

// The two files the applet touches; each name begins with a backslash.
inline constexpr WCHAR kDriverFile[] = u"\\gxdma.dll";
inline constexpr WCHAR kShimFile[] = u"\\quadel.dll";

// Puts the Windows folder followed by fileName into path. The shell may report a folder of up
// to MAX_PATH characters, more than path holds, so the folder is fetched into a buffer of its
// own first. False, with path empty, when the folder cannot be obtained or the folder and the
// file name together do not fit.
bool BuildWindowsPath(WCHAR (&path)[kPathChars], const WCHAR* fileName);
