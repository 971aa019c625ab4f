#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Only what is missing is installed; sudo is used when not running as root.
set -euo pipefail

packages=(
  # build
  cmake g++ ninja-build pkg-config
  # the program
  qt6-base-dev qt6-webengine-dev libgl-dev libjpeg62-turbo-dev
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libdeflate-dev libgif-dev
  clang libclang-rt-14-dev
  # outside programs that check what we write and make what we read
  python3 zip unzip p7zip-full pigz libarchive-tools libdeflate-tools giflib-tools gifsicle netpbm python3-pil imagemagick unrtf pandoc libreoffice-writer-nogui poppler-utils
  libjpeg-turbo-progs linkchecker
  # trying the program by hand on a virtual screen
  xvfb xdotool
)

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
