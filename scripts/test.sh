#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite: the default build, then the
# AddressSanitizer and ThreadSanitizer builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in ${POCKET_TEST_PRESETS:-default asan tsan}; do
  echo "=== $preset ==="
  scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done
