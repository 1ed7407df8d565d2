#!/bin/sh
# Builds helixsieve twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds.
# On a fresh Debian machine it first installs what the build needs
# (GoogleTest), with apt-get when run as root or through sudo.
set -eu
cd "$(dirname "$0")/.."

need_packages=""
[ -f /usr/include/gtest/gtest.h ] || need_packages="$need_packages libgtest-dev"
command -v cmake >/dev/null 2>&1 || need_packages="$need_packages cmake"
command -v c++ >/dev/null 2>&1 || need_packages="$need_packages g++"
if [ -n "$need_packages" ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -q && apt-get install -y -q $need_packages
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -q && sudo apt-get install -y -q $need_packages
  else
    echo "missing packages:$need_packages (install them and run again)" >&2
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
for variant in release asan; do
  dir=build-test-$variant
  flags="-DCMAKE_BUILD_TYPE=Release"
  [ "$variant" = asan ] && flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHELIXSIEVE_SANITIZE=ON"
  cmake -S . -B "$dir" $flags
  cmake --build "$dir" -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
