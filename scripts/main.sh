#!/usr/bin/env bash
# Installs what is needed, builds, and switches the default device to its other display mode:
# `pocket run YqVGA -reset` writes the other mode's settings and soft-resets the device (it
# prints "soft reset"); the menu bar height read afterwards is the new mode's (52 SE, 26 YQ).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
pocket=build/default/pocket
"$pocket" init
echo "MenuBarHeight before: $("$pocket" reg get 'HKCU\ControlPanel\Sip' MenuBarHeight)"
"$pocket" run YqVGA -reset
echo "MenuBarHeight after:  $("$pocket" reg get 'HKCU\ControlPanel\Sip' MenuBarHeight)"
while read -r key value; do
  printf '%-40s %-15s %s\n' "$key" "$value" "$("$pocket" reg get "$key" "$value")"
done <<'LIST'
HKCU\Software\Microsoft\Today DPI
HKLM\Drivers\Display\GPE LogicalPixelsX
HKLM\Drivers\Display\GPE LogicalPixelsY
HKLM\System\GDI\SysFnt Ht
HKLM\System\GWE\Menu\BarFnt Ht
HKLM\System\GWE cxVScr
HKLM\System\GWE cyHScr
HKLM\System\GWE cyThMin
HKLM\System\GDI\ROTATION Angle
LIST
