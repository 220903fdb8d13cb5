#!/usr/bin/env bash
# Runs libFuzzer programs for a given time each.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is one of reg_text, script, dialog_template, ddx_numbers, list_text, resource_image,
# gx_scan, or "all". The programs are built with clang (address, undefined-behaviour sanitizers
# and coverage) in build/fuzz (POCKET_FUZZ_BUILD to change it). Each run starts from the corpus in
# fuzz/corpus/TARGET and keeps what it finds new in build/fuzz/corpus/TARGET; a crashing input
# is written to build/fuzz/findings/. Copy an input worth keeping (a fixed crash, new coverage)
# into fuzz/corpus/TARGET: the suite replays every file there.
set -euo pipefail

targets=(reg_text script dialog_template ddx_numbers list_text resource_image gx_scan)
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET|all SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
if [ "$target" = all ]; then
  chosen=("${targets[@]}")
elif printf '%s\n' "${targets[@]}" | grep -qx -- "$target"; then
  chosen=("$target")
else
  echo "$0: unknown target $target (one of: ${targets[*]}, all)" >&2
  exit 2
fi
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "$0: SECONDS must be a positive whole number" >&2
  exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${POCKET_FUZZ_BUILD:-$root/build/fuzz}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPOCKET_FUZZ=ON >/dev/null
cmake --build "$build" -j"${POCKET_FUZZ_JOBS:-2}" --target "${chosen[@]/#/fuzz_}"

status=0
for t in "${chosen[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings"
  echo "== $t: $seconds s"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
    "$build/corpus/$t" "$root/fuzz/corpus/$t" "$@" || status=1
done
exit $status
