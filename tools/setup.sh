#!/bin/bash
# Installs the Debian packages that the build and the tests need (only those
# missing), then configures and builds the project into build/.
# Extra arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git
  libminizip-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  binutils-m68k-linux-gnu
  alsa-oss libasound2
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build "$@"
cmake --build build -j "$(nproc)"
