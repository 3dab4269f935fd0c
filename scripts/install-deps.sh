#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the checks need, those that are
# missing only; does nothing when every one is there. With --check it installs nothing: it lists
# the missing packages and fails when there are any.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libicu-dev
  libgtest-dev libgmock-dev googletest
  xdotool libx11-dev libpng-dev  # the screen tests: real input, screenshots and their PNG files
  libbenchmark-dev
  libsimpleini-dev
  clang-format
  libfltk1.3-dev fonts-dejavu-core fonts-dejavu-extra  # the renderer of the forms, and the faces it maps their fonts to
  xvfb xauth  # the screen tests: a virtual X server (xvfb-run)
  strace  # the kill tests: a program stopped at an exact rename
  openbox  # the screen tests: a window manager, for how it stacks owned windows
  clang libclang-rt-dev  # make fuzz: clang with libFuzzer and the sanitizers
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

if [ "${1:-}" = "--check" ]; then
  echo "install-deps: missing ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
