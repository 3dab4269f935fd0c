#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when any is missing.
# With --check it only installs when something is missing (the Makefile calls it that way).
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libicu-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  libsimpleini-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
