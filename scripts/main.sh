#!/usr/bin/env bash
# Installs what is needed, builds, creates the default device and prints its display settings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
pocket=build/default/pocket
export POCKET_DEVICE="${POCKET_DEVICE:-$PWD/build/device}"
"$pocket" init
for key in 'HKCU\ControlPanel\Sip' 'HKCU\Software\Microsoft\Today' 'HKLM\Drivers\Display\GPE' \
           'HKLM\System\GDI\SysFnt' 'HKLM\System\GWE\Menu\BarFnt' 'HKLM\System\GWE\Menu\PopFnt' \
           'HKLM\System\GWE' 'HKLM\System\GDI\ROTATION'; do
  "$pocket" reg export "$key" | grep -v '^\[.*\\.*\\.*\\.*\\' || true
done
