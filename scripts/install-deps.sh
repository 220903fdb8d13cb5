#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the tools need.
# Idempotent and non-interactive: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev
  libsqlite3-dev libcli11-dev libpng-dev libicu-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core
  libsdl2-dev xvfb libx11-dev libxtst-dev
  binutils-mingw-w64-i686
  clang-format
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
