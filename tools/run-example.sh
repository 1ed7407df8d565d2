#!/bin/sh
# Builds helixsieve (without the tests) and runs it on the bundled example:
# eight sequences with a planted IRE-like stem-loop. On a fresh Debian
# machine it first installs what the build needs (a C++ compiler, CMake,
# zlib) with apt-get when run as root or through sudo. The results file
# results_<pid>.hxs and the example's Stockholm alignment, table and page
# land in the working directory.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/packages.sh"

set --
command -v c++ >/dev/null 2>&1 || set -- "$@" g++
command -v cmake >/dev/null 2>&1 || set -- "$@" cmake
[ -f /usr/include/zlib.h ] || set -- "$@" zlib1g-dev
install_packages "$@"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DHELIXSIEVE_TESTS=OFF \
  -DHELIXSIEVE_BENCH=OFF
cmake --build "$root/build" -j "$(nproc 2>/dev/null || echo 2)"
"$root/build/src/helixsieve" -f "$root/examples/planted-ire.fa" \
  --stockholm planted-ire.sto --tsv planted-ire.tsv --html planted-ire.html
