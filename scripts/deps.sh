#!/usr/bin/env bash
# Installs the Debian packages that are missing: those the program needs to build and run, and
# with --tests also the tools of the tests, benchmarks and fuzzing. Prints what it installs;
# sudo is used when not running as root.
#
# Usage: scripts/deps.sh [--tests]
set -euo pipefail

packages=(
  # build
  cmake g++ ninja-build pkg-config
  # the program
  qt6-base-dev qt6-webengine-dev libgl-dev libjpeg62-turbo-dev
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    # test, benchmark and fuzzing libraries
    libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libdeflate-dev libgif-dev
    clang libclang-rt-14-dev
    # outside programs that check what we write and make what we read (and a FAT file system through FUSE)
    python3 zip unzip p7zip-full dosfstools fusefat pigz libarchive-tools libdeflate-tools giflib-tools gifsicle netpbm python3-pil imagemagick unrtf pandoc libreoffice-writer-nogui poppler-utils
    libjpeg-turbo-progs linkchecker
    # trying the program by hand on a virtual screen
    xvfb openbox xdotool
  )
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--tests]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
