#!/usr/bin/env bash
# Installs what is needed, builds, creates the default device and prints its display settings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
pocket=build/default/pocket
"$pocket" init
while read -r key value; do
  printf '%-40s %-15s %s\n' "$key" "$value" "$("$pocket" reg get "$key" "$value")"
done <<'LIST'
HKCU\ControlPanel\Sip MenuBarHeight
HKCU\Software\Microsoft\Today DPI
HKCU\Software\Microsoft\Today WatermarkDPI
HKLM\Drivers\Display\GPE LogicalPixelsX
HKLM\Drivers\Display\GPE LogicalPixelsY
HKLM\System\GDI\SysFnt Ht
HKLM\System\GDI\SysFnt Wt
HKLM\System\GWE\Menu\BarFnt Ht
HKLM\System\GWE\Menu\BarFnt Wt
HKLM\System\GWE\Menu\PopFnt Ht
HKLM\System\GWE\Menu\PopFnt Wt
HKLM\System\GWE cxVScr
HKLM\System\GWE cyHScr
HKLM\System\GWE cyThMin
HKLM\System\GDI\ROTATION Angle
LIST
