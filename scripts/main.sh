#!/usr/bin/env bash
# The whole system as a user drives it, on the default device: installs what is needed, builds,
# brings the device to a known state (SE mode, the ROM display driver), then
#   1. YqVGA -reset switches to YQ mode;
#   2. the Control Panel's Pixdub item installs the shim ("QVGA mode", Apply);
#   3. the demo game runs doubled by the LCD controller, through a notification, a suspend and
#      the closing of its display;
#   4. Pixdub removes the shim again ("Original driver", Apply) and the game runs on the ROM
#      driver;
#   5. YqVGA -reset switches back to SE mode.
# Each step prints one line of what was verified; pictures of the panel go to main-shots/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default >/dev/null
pocket=build/default/pocket
steps=scripts/main
shots=${POCKET_SHOTS:-main-shots}
mkdir -p "$shots"

fail() { echo "FAILED: $*" >&2; exit 1; }
menu_bar_height() { "$pocket" reg get 'HKCU\ControlPanel\Sip' MenuBarHeight; }
driver_attributes() { "$pocket" fs attrib '\Windows\gxdma.dll'; }
# Runs a program with a script of steps; the closing line must be the one expected.
run_script() {
  local expected=$1 script=$2
  shift 2
  local last
  last=$(sed "s|@SHOTS@|$shots|g" "$steps/$script" >"$shots/.script" &&
         "$pocket" run --timeout 60 --script "$shots/.script" "$@" | tail -n 1) || true
  rm -f "$shots/.script"
  [ "$last" = "$expected" ] || fail "$* with $script ended with '$last', not '$expected'"
}

"$pocket" init
if [ "$(menu_bar_height)" != 52 ]; then
  [ "$("$pocket" run YqVGA -reset | tail -n 1)" = "soft reset" ] || fail "switch back to SE mode"
fi
if ! driver_attributes | grep -q INROM; then
  "$pocket" fs rm '\Windows\gxdma.dll'
fi
[ "$(menu_bar_height)" = 52 ] && driver_attributes | grep -q INROM || fail "known state"
"$pocket" shot "$shots/1-se-shell.png"
echo "0. known state: SE mode (menu bar 52), gxdma.dll is the ROM driver"

[ "$("$pocket" run YqVGA -reset | tail -n 1)" = "soft reset" ] || fail "YqVGA -reset"
[ "$(menu_bar_height)" = 26 ] || fail "YQ mode"
"$pocket" shot "$shots/2-yq-shell.png"
echo "1. YqVGA -reset: soft reset into YQ mode, the shell's taskbar is 26 pixels high"

run_script "exited 0" install.txt ctlpnl
attributes=$(driver_attributes)
echo "$attributes" | grep -q INROM && fail "gxdma.dll is still the ROM driver: $attributes"
"$pocket" fs get '\Windows\gxdma.dll' "$shots/.driver"
"$pocket" fs get '\Windows\quadel.dll' "$shots/.shim"
cmp -s "$shots/.driver" "$shots/.shim" || fail "gxdma.dll is not a copy of quadel.dll"
rm -f "$shots/.driver" "$shots/.shim"
echo "2. Control Panel, Pixdub, \"QVGA mode\", Apply: gxdma.dll is now a RAM copy of quadel.dll"

run_script "exited 0" game-shim.txt gapidemo
echo "3. gapidemo: LCD in QVGA scan-out, the game doubled; a notification gives VGA and its"
echo "   dismissal QVGA again; suspend and resume come back in QVGA; key C closes the display:"
echo "   VGA with the last frame at full size; ESC ends the game (exited 0)"

run_script "exited 0" remove.txt ctlpnl pixset.cpl,0
driver_attributes | grep -q INROM || fail "gxdma.dll was not removed"
run_script "exited 0" game-rom.txt gapidemo
echo "4. Pixdub opened with \"QVGA mode\" selected; \"Original driver\", Apply removed the copy;"
echo "   gapidemo on the ROM driver: software doubling, the LCD stays in VGA"

[ "$("$pocket" run YqVGA -reset | tail -n 1)" = "soft reset" ] || fail "YqVGA -reset back"
[ "$(menu_bar_height)" = 52 ] || fail "SE mode"
"$pocket" shot "$shots/6-se-again.png"
echo "5. YqVGA -reset: soft reset back into SE mode (menu bar 52)"
echo "Pictures of the panel: $shots/"
