#!/bin/sh
# conda build script: configure, build, run the test suite, install into
# $PREFIX. Tests that need outside programs (cmbuild, chromium) report
# themselves skipped in the build environment.
set -eu
cmake -S . -B build-conda -DCMAKE_BUILD_TYPE=Release -DHELIXSIEVE_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$PREFIX"
cmake --build build-conda -j "${CPU_COUNT:-2}"
ctest --test-dir build-conda --output-on-failure -j "${CPU_COUNT:-2}"
cmake --install build-conda
